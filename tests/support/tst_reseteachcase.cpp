#include "GlobalState.h"
#include "KeyboardAction.h"
#include "MacroRecorderHooks.h"
#include "ResetEachCase.h"
#include "SessionState.h"
#include "SoftwareConfig.h"
#include "TestKeyIds.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

// The process-wide values of every layer that has a reset, one line each,
// so that a comparison names the value that leaked.
QStringList globals()
{
    const SoftwareConfig *config = SoftwareConfig::instance();
    const KeyboardAction *worker = KeyboardAction::existingInstance();
    const MacroRecorderHooks &hooks = MacroRecorderHooks::instance();
    return {
        QStringLiteral("global travel %1").arg(getGlobalTouchDis()),
        QStringLiteral("travel steps %1").arg(getTouchDisStepCount()),
        QStringLiteral("super response %1").arg(config->getSuperLightSpeed()),
        QStringLiteral("key optional %1").arg(config->getKeyOptional()),
        QStringLiteral("A in the matrix at %1").arg(config->getKeyPosition(kA)),
        QStringLiteral("key page %1").arg(getKeyConfigPage()),
        QStringLiteral("layer %1").arg(g_currentLayer),
        QStringLiteral("colour %1").arg(getCurrentColor().name()),
        QStringLiteral("bad macro files told %1").arg(hooks.reportedFolderProblems.size()),
        QStringLiteral("worker first-write delay %1")
            .arg(worker ? worker->timings().firstWriteDelayMs : KB2Timings().firstWriteDelayMs),
    };
}

// The values before any case ran.
const QStringList &startUp()
{
    static const QStringList values = globals();
    return values;
}

void changeEveryGlobal()
{
    setGlobalTouchDis(3.2);
    setTouchDisStepCount(5);
    SoftwareConfig *config = SoftwareConfig::instance();
    config->setSuperLightSpeed(true);
    config->setKeyOptional(false);
    config->setMatrixKey(0, 0, kA);
    setKeyConfigPage(3);
    g_currentLayer = 2;
    setCurrentColor(Qt::red);
    MacroRecorderHooks::instance().reportedFolderProblems.insert(QStringLiteral("Macro"));
    KB2Timings fast;
    fast.firstWriteDelayMs = 1;
    KeyboardAction::instance()->setTimings(fast);
}

} // namespace

// Without init(): the reset runs before each test function and data row.
class tst_ResetBeforeEachFunction : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: the resets before it made no worker, so none took hidapi.
    void makesNothing() { QCOMPARE(KeyboardAction::existingInstance(), nullptr); }

    void changes()
    {
        changeEveryGlobal();
        for (const QString &value : globals())
            QVERIFY2(!startUp().contains(value), qPrintable(value));
    }

    void startsFromStartUp_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 1;
        QTest::newRow("second, after the first changed everything") << 2;
    }
    void startsFromStartUp()
    {
        QCOMPARE(globals(), startUp());
        changeEveryGlobal();
    }
};

// With init(): the reset runs before it, so init() already sees start-up.
class tst_ResetBeforeInit : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCOMPARE(globals(), startUp()); }

    void changes() { changeEveryGlobal(); }
    void changesAgain_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 1;
        QTest::newRow("second") << 2;
    }
    void changesAgain() { changeEveryGlobal(); }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    startUp();
    ResetEachCase<tst_ResetBeforeEachFunction> withoutInit;
    ResetEachCase<tst_ResetBeforeInit> withInit;
    QTEST_SET_MAIN_SOURCE_PATH
    const int first = QTest::qExec(&withoutInit, argc, argv);
    return QTest::qExec(&withInit, argc, argv) | first;
}

#include "tst_reseteachcase.moc"
