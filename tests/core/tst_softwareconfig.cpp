/*
 * Checks SoftwareConfig, one shared object that holds a few interface settings and the matrix of
 * key codes, 6 rows by 21 columns. The settings may be used only from the GUI thread, while the
 * matrix is also written and read from a worker. A code's cell is found with getKeyPosition, which
 * packs row and column into one byte, or by walking the occupied cells with nextMatrixKey. Setters
 * change the shared object, so the cases rely on start-up values being back before each of them.
 */
#include "ResetEachCase.h"
#include "SoftwareConfig.h"

#include "OffThreadCall.h"

#include <QtTest>

#include <functional>
#include <thread>

// Lets a test table hold such a function in a column, so that each row can bring its own call.
Q_DECLARE_METATYPE(std::function<void(SoftwareConfig *)>)

class tst_SoftwareConfig : public QObject
{
    Q_OBJECT

private slots:
    void initialFlags();
    void flagsKeepTheirOwnValues();
    void resetRestoresStartUp();
    void guiOnlyMembersAssert_data();
    void guiOnlyMembersAssert();
    void matrixFromAnotherThread();
    void keyPosition();
    void fnCodes_data();
    void fnCodes();
    void cellOutOfRangeIsIgnored();
    void nextMatrixKeyWalk();
    void nextMatrixKeyEnd_data();
    void nextMatrixKeyEnd();

private:
    // The same object serves all cases. fnCodes, for one, expects its cell to be the first
    // occupied one, which fails if an earlier case's codes are still there.
    SoftwareConfig *m_config = SoftwareConfig::instance();
};

void tst_SoftwareConfig::initialFlags()
{
    QCOMPARE(m_config, SoftwareConfig::instance());
    QCOMPARE(m_config->getSoftwareMode(), 40);
    QVERIFY(!m_config->getSuperLightSpeed());
    QVERIFY(m_config->getKeyOptional());
    QVERIFY(m_config->getKeyColorCache().isEmpty());
}

void tst_SoftwareConfig::flagsKeepTheirOwnValues()
{
    // Each away from its start-up value, so a setter that writes another
    // member shows.
    const QMap<int, QColor> colors{{0, Qt::red}, {35, QColor(1, 2, 3)}};
    m_config->setSuperLightSpeed(true);
    m_config->setKeyOptional(false);
    m_config->setKeyColorCache(colors);
    QVERIFY(m_config->getSuperLightSpeed());
    QVERIFY(!m_config->getKeyOptional());
    QCOMPARE(m_config->getKeyColorCache(), colors);
    QCOMPARE(m_config->getSoftwareMode(), 40);

    // Now the flags go back one at a time, and each step checks that the other flag did not
    // follow.
    m_config->setSuperLightSpeed(false);
    QVERIFY(!m_config->getKeyOptional());
    m_config->setKeyOptional(true);
    QVERIFY(!m_config->getSuperLightSpeed());
}

void tst_SoftwareConfig::resetRestoresStartUp()
{
    m_config->setSuperLightSpeed(true);
    m_config->setKeyOptional(false);
    m_config->setKeyColorCache({{7, Qt::blue}});
    // Gives the reset a matrix cell to clear as well; the walk at the end finds any code that
    // survives.
    m_config->setMatrixKey(2, 3, 0x29);

    m_config->resetForTests();
    // A failed check in here returns only from initialFlags, so the lines after it still run,
    // though the case is marked as failed.
    initialFlags();
    int index = -1;
    QCOMPARE(int(m_config->nextMatrixKey(index)), 0);
    QCOMPARE(index, SoftwareConfig::MatrixCells);
}

void tst_SoftwareConfig::guiOnlyMembersAssert_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<std::function<void(SoftwareConfig *)>>("call");

    using Call = std::function<void(SoftwareConfig *)>;
    QTest::newRow("mode") << "getSoftwareMode" << Call([](SoftwareConfig *c) { c->getSoftwareMode(); });
    QTest::newRow("super response") << "setSuperLightSpeed"
                                    << Call([](SoftwareConfig *c) { c->setSuperLightSpeed(true); });
    QTest::newRow("key optional") << "getKeyOptional" << Call([](SoftwareConfig *c) { c->getKeyOptional(); });
    QTest::newRow("key colours") << "setKeyColorCache"
                                 << Call([](SoftwareConfig *c) { c->setKeyColorCache({}); });
}

void tst_SoftwareConfig::guiOnlyMembersAssert()
{
    QFETCH(QString, member);
    QFETCH(std::function<void(SoftwareConfig *)>, call);
    SoftwareConfig *config = m_config;
    // The report is expected to name the class and the member, which is why each row carries the
    // name beside the call.
    expectWrongThreadReport("SoftwareConfig::" + member, [&] { call(config); });
}

void tst_SoftwareConfig::matrixFromAnotherThread()
{
    // The device worker's part: a wrong-thread report would stop this test.
    quint8 position = 0;
    // The result is only stored on the worker and compared after the join, so the check runs on
    // the test's thread and the read cannot race with the write.
    std::thread([&] {
        m_config->clearKeyMatrix();
        m_config->setMatrixKey(1, 2, 0x2C);
        position = m_config->getKeyPosition(0x2C);
    }).join();
    QCOMPARE(position, quint8((1 << 5) | 2));
}

void tst_SoftwareConfig::keyPosition()
{
    // 0 marks an empty cell, so it is no code to look for, even while the whole matrix is empty.
    QCOMPARE(m_config->getKeyPosition(0), SoftwareConfig::NoPosition);

    // The same code goes into two cells: the look-up has to give the first in row order, position
    // 0x00, and not the one written last.
    m_config->setMatrixKey(0, 0, 0x29);
    m_config->setMatrixKey(2, 3, 0x29);
    m_config->setMatrixKey(5, 20, 0x2A);
    m_config->setMatrixKey(3, 7, 0x04);

    QCOMPARE(m_config->getKeyPosition(0x29), quint8(0x00));
    // The row sits above the five low bits and the column in them: row 5, column 20 gives 5 * 32 +
    // 20 = 180, or 0xB4. Columns end at 20, so they fit in five bits.
    QCOMPARE(m_config->getKeyPosition(0x2A), quint8(0xB4));
    QCOMPARE(m_config->getKeyPosition(0x04), quint8((3 << 5) | 7));
    QCOMPARE(m_config->getKeyPosition(0x05), SoftwareConfig::NoPosition);
    // Empty cells hold 0, yet 0 is never found.
    QCOMPARE(m_config->getKeyPosition(0), SoftwareConfig::NoPosition);

    // A cell written after a look-up: the next look-up sees it.
    m_config->setMatrixKey(0, 0, 0x05);
    // With cell (0, 0) overwritten, 0x29 is left only at (2, 3), so the position changes to 2 * 32
    // + 3 = 67.
    QCOMPARE(m_config->getKeyPosition(0x29), quint8((2 << 5) | 3));
    QCOMPARE(m_config->getKeyPosition(0x05), quint8(0x00));

    m_config->clearKeyMatrix();
    QCOMPARE(m_config->getKeyPosition(0x29), SoftwareConfig::NoPosition);
}

void tst_SoftwareConfig::fnCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("stored");

    // Codes 1 to 3 are stored with 0xF000 added; from 4 on, the code is stored as it comes.
    QTest::newRow("Fn1") << 1 << 0xF001;
    QTest::newRow("Fn2") << 2 << 0xF002;
    QTest::newRow("Fn3") << 3 << 0xF003;
    QTest::newRow("plain 4") << 4 << 4;
    QTest::newRow("0xFF") << 0xFF << 0xFF;
}

void tst_SoftwareConfig::fnCodes()
{
    QFETCH(int, code);
    QFETCH(int, stored);
    m_config->setMatrixKey(0, 1, code);
    // Both ways of reading have to see the stored form, not the code that was passed in.
    QCOMPARE(m_config->getKeyPosition(quint16(stored)), quint8(0x01));
    int index = -1;
    QCOMPARE(int(m_config->nextMatrixKey(index)), stored);
    QCOMPARE(index, 1);
}

void tst_SoftwareConfig::cellOutOfRangeIsIgnored()
{
    m_config->setMatrixKey(6, 0, 0x10);
    // Column 21 needs a check of its own: counted in cells of 21 to a row, (0, 21) would be cell
    // 21, which is (1, 0), and the code would turn up in the next row.
    m_config->setMatrixKey(0, 21, 0x11);
    m_config->setMatrixKey(-1, 0, 0x12);
    m_config->setMatrixKey(0, -1, 0x13);
    int index = -1;
    QCOMPARE(int(m_config->nextMatrixKey(index)), 0);
    QCOMPARE(index, SoftwareConfig::MatrixCells);
}

void tst_SoftwareConfig::nextMatrixKeyWalk()
{
    m_config->setMatrixKey(0, 0, 0x29);
    // The last cell of row 0 and the first of row 1 are indexes 20 and 21, which shows that the
    // walk goes on across the end of a row.
    m_config->setMatrixKey(0, 20, 0x30);
    m_config->setMatrixKey(1, 0, 0x31);
    m_config->setMatrixKey(5, 20, 0x2A);

    QList<int> indexes;
    QList<int> values;
    int index = -1;
    // The index goes in as the last cell visited and comes back as the next occupied one, so -1
    // starts at cell 0. The index, not the value, ends the loop.
    for (quint16 value = m_config->nextMatrixKey(index); index < SoftwareConfig::MatrixCells;
         value = m_config->nextMatrixKey(index)) {
        indexes << index;
        values << value;
    }
    QCOMPARE(indexes, (QList<int>{0, 20, 21, 125}));
    QCOMPARE(values, (QList<int>{0x29, 0x30, 0x31, 0x2A}));
}

void tst_SoftwareConfig::nextMatrixKeyEnd_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("start");

    QTest::newRow("empty matrix") << false << -1;
    // The search starts after the given index, so nothing is left beyond cell 125, the last.
    // Indexes past the end come back as MatrixCells, however large they were.
    QTest::newRow("from the last cell") << true << 125;
    QTest::newRow("from past the end") << true << 126;
    QTest::newRow("from far past the end") << true << 100000;
}

void tst_SoftwareConfig::nextMatrixKeyEnd()
{
    QFETCH(bool, filled);
    QFETCH(int, start);
    // With every cell occupied, a walk that wrapped round to the start would find a code and be
    // noticed.
    if (filled) {
        for (int cell = 0; cell < SoftwareConfig::MatrixCells; ++cell)
            m_config->setMatrixKey(cell / 21, cell % 21, 0x20);
    }
    int index = start;
    QCOMPARE(int(m_config->nextMatrixKey(index)), 0);
    QCOMPARE(index, SoftwareConfig::MatrixCells);
}

TANDRY_TEST_GUILESS_MAIN(tst_SoftwareConfig)
#include "tst_softwareconfig.moc"
