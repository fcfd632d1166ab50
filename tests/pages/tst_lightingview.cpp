// The colour chooser and the keyboard view on one hub: a chosen preset is
// painted on the keys, and a key painted on the view lands in that preset's
// line of the presets file.

#include "IniFileLine.h"
#include "LightingTestKit.h"
#include "RecordingModel.h"
#include "ResetEachCase.h"
#include "TestKeyboardWgt.h"

#include "ColorChooseWgt.h"
#include "ColorConfigWgt.h"
#include "KeyColorPresetFile.h"
#include "KeyConfigPages.h"
#include "KeyboardBtn.h"
#include "KeyboardViewLinks.h"

using namespace lighting;

// Both cases wire the keyboard view and a lighting widget to one SignalObject and one
// RecordingModel, then drive them by clicks. Results are read from three places: the button
// colours, the line in the presets file and the commits the model recorded. Each case builds its
// own objects, so neither relies on what the other painted.
class tst_LightingView : public QObject
{
    Q_OBJECT

private slots:
    void presetOnKeysAndKeysIntoPreset()
    {
        WorkDir dir;
        resetGlobalStateForTests();
        initKeyNameMap();
        KeyColorPresetFile presets;
        // Keys count from zero and button labels from one, so userKey(1) is the line behind the
        // button 预设2. It starts as 35#255#0#0|51#0#0#255|.
        QVERIFY(presets.write(KeyColorPresetFile::userKey(1),
                              {{35, QColor(255, 0, 0)}, {51, QColor(0, 0, 255)}}));

        // The hub, the profiles and the device are declared before the widgets that take their
        // addresses, so they are destroyed after them.
        SignalObject hub;
        ProfileManager profiles;
        RecordingModel device;
        TestKeyboardWgt view(nullptr,
                             KeyboardViewLinks{KeyboardAction::instance(), &device, &profiles, &hub});
        view.setLayerType(0);
        view.show();
        ColorChooseWgt chooser(nullptr, KeyboardAction::instance(), &hub, &device);
        setKeyConfigPage(0);

        buttonWithText(&chooser, QStringLiteral("预设2"))->click();
        // Comparing rgb() checks the 8-bit channels alone; QColor's own comparison also tells
        // apart colours held in different specs.
        QCOMPARE(view.keyButton(35)->bgColor().rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(view.keyButton(51)->bgColor().rgb(), QColor(0, 0, 255).rgb());

        // Pick green from the swatches, then click S on the view.
        chooser.findChild<QWidget *>(QStringLiteral("swatchPanel"))
            ->findChildren<QToolButton *>()
            .at(3)
            ->click();
        QTest::mouseClick(view.keyButton(52), Qt::LeftButton);
        QCOMPARE(view.keyButton(52)->bgColor().rgb(), QColor(0, 255, 0).rgb());
        // The whole line is compared, so the test also fails if painting key 52 drops or changes
        // the entries of keys 35 and 51.
        QCOMPARE(iniFileLine(KeyColorPresetFile::defaultPath(), KeyColorPresetFile::userKey(1))
                     .value_or(QString()),
                 QStringLiteral("35#255#0#0|51#0#0#255|52#0#255#0|"));
        QCOMPARE(SoftwareConfig::instance()->getKeyColorCache().value(52).rgb(), QColor(0, 255, 0).rgb());
    }

    void paintingOnlyInPerKeyMode_data()
    {
        // The value picks the branch that leaves per-key mode; the row name is only a label.
        QTest::addColumn<QString>("leave");
        QTest::newRow("off") << QStringLiteral("off");
        QTest::newRow("static mode") << QStringLiteral("static");
        QTest::newRow("a static colour") << QStringLiteral("static colour");
        QTest::newRow("effect mode") << QStringLiteral("effect");
        QTest::newRow("an effect") << QStringLiteral("an effect");
    }

    // Per-key mode left on the lighting page: the picture drops the per-key
    // colours and a click on a key neither paints it nor writes anything.
    void paintingOnlyInPerKeyMode()
    {
        QFETCH(QString, leave);
        WorkDir dir;
        resetGlobalStateForTests();
        initKeyNameMap();
        KeyColorPresetFile presets;
        // Only key 35 is painted, which leaves key 52 to show the plain key colour.
        QVERIFY(presets.write(KeyColorPresetFile::userKey(0), {{35, QColor(255, 0, 0)}}));

        SignalObject hub;
        ProfileManager profiles;
        RecordingModel device;
        TestKeyboardWgt view(nullptr,
                             KeyboardViewLinks{KeyboardAction::instance(), &device, &profiles, &hub});
        view.setLayerType(0);
        view.show();
        ColorConfigWgt page(nullptr, KeyboardAction::instance(), &profiles, &hub, &device);
        page.show();
        setKeyConfigPage(LightingPageId);

        QTest::mouseClick(modeButtons(&page).at(3), Qt::LeftButton);
        QTest::mouseClick(buttonWithText(&page, QStringLiteral("预设1")), Qt::LeftButton);
        // Key 35 must be red first, or the later check that it lost its colour would prove
        // nothing.
        QCOMPARE(view.keyButton(35)->bgColor().rgb(), QColor(255, 0, 0).rgb());
        // Taken from the unpainted key 52, this is the colour expected of both keys once per-key
        // mode is left.
        const QColor face = view.keyButton(52)->bgColor();
        const QString stored = iniFileLine(KeyColorPresetFile::defaultPath(), KeyColorPresetFile::userKey(0))
                                   .value_or(QString());

        if (leave == QLatin1String("off"))
            QTest::mouseClick(modeButtons(&page).at(0), Qt::LeftButton);
        else if (leave == QLatin1String("static"))
            QTest::mouseClick(modeButtons(&page).at(1), Qt::LeftButton);
        else if (leave == QLatin1String("effect"))
            QTest::mouseClick(modeButtons(&page).at(2), Qt::LeftButton);
        // The two longer rows match nothing in the chain above; they switch the mode here and then
        // also choose a colour or an effect within it.
        if (leave == QLatin1String("static colour")) {
            QTest::mouseClick(modeButtons(&page).at(1), Qt::LeftButton);
            page.findChildren<StaticColorBtn *>().at(2)->click();
        } else if (leave == QLatin1String("an effect")) {
            QTest::mouseClick(modeButtons(&page).at(2), Qt::LeftButton);
            effectButtons(&page).at(4)->click();
        }
        QCOMPARE(view.keyButton(35)->bgColor().rgb(), face.rgb());

        // Choosing the preset and switching modes may have committed too, so the list is emptied
        // to count the two key clicks alone.
        device.commits.clear();
        QTest::mouseClick(view.keyButton(52), Qt::LeftButton);
        // Key 35 still has an entry in the preset and key 52 has none, so both kinds of key are
        // tried.
        QTest::mouseClick(view.keyButton(35), Qt::LeftButton);
        QVERIFY(device.commits.isEmpty());
        QCOMPARE(view.keyButton(52)->bgColor().rgb(), face.rgb());
        QCOMPARE(iniFileLine(KeyColorPresetFile::defaultPath(), KeyColorPresetFile::userKey(0))
                     .value_or(QString()),
                 stored);
    }
};

TANDRY_TEST_MAIN(tst_LightingView)
#include "tst_lightingview.moc"
