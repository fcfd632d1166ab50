/*
 * Checks compareVersion(a, b), which is true only if a is strictly newer than b. The rows fix the
 * rules: dotted parts are compared as numbers from left to right, and a missing, empty or
 * non-numeric part counts as 0.
 */
#include "ResetEachCase.h"
#include "VersionCompare.h"

#include <QtTest>

class tst_VersionCompare : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
};

void tst_VersionCompare::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("newer");

    QTest::newRow("numeric, not textual") << "1.2.10"
                                          << "1.2.9" << true;
    QTest::newRow("missing part is 0") << "1.2"
                                       << "1.2.0" << false;
    // The second part decides, 3 over 2, before the length matters.
    QTest::newRow("shorter but larger") << "1.3"
                                        << "1.2.9" << true;
    QTest::newRow("2 vs 10") << "2"
                             << "10" << false;
    // Read as 1.0.2 against 1.0.1.
    QTest::newRow("empty part is 0") << "1..2"
                                     << "1.0.1" << true;
    QTest::newRow("empty vs 0") << ""
                                << "0" << false;
    QTest::newRow("letters are 0") << "1.a"
                                   << "1.0" << false;
    QTest::newRow("equal") << "1.1.1.21"
                           << "1.1.1.21" << false;
    QTest::newRow("older") << "1.1.1.20"
                           << "1.1.1.21" << false;
    // The fifth part, 1, meets a missing one, so 0.
    QTest::newRow("longer and larger") << "1.1.1.21.1"
                                       << "1.1.1.21" << true;
}

void tst_VersionCompare::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, newer);
    QCOMPARE(compareVersion(a, b), newer);
}

TANDRY_TEST_GUILESS_MAIN(tst_VersionCompare)
#include "tst_versioncompare.moc"
