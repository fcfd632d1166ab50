// The colour chooser and the keyboard view on one hub: a chosen preset is
// painted on the keys, and a key painted on the view lands in that preset's
// line of the presets file.

#include "LightingTestKit.h"
#include "RecordingModel.h"
#include "ResetEachCase.h"
#include "TestKeyboardWgt.h"

#include "ColorChooseWgt.h"
#include "KeyColorPresetFile.h"
#include "KeyboardBtn.h"
#include "KeyboardViewLinks.h"

using namespace lighting;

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
        QVERIFY(presets.write(KeyColorPresetFile::userKey(1),
                              {{35, QColor(255, 0, 0)}, {51, QColor(0, 0, 255)}}));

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
        QCOMPARE(view.keyButton(35)->bgColor().rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(view.keyButton(51)->bgColor().rgb(), QColor(0, 0, 255).rgb());

        // Pick green from the swatches, then click S on the view.
        chooser.findChild<QWidget *>(QStringLiteral("swatchPanel"))
            ->findChildren<QToolButton *>()
            .at(3)
            ->click();
        QTest::mouseClick(view.keyButton(52), Qt::LeftButton);
        QCOMPARE(view.keyButton(52)->bgColor().rgb(), QColor(0, 255, 0).rgb());
        QCOMPARE(QSettings(KeyColorPresetFile::defaultPath(), QSettings::IniFormat)
                     .value(KeyColorPresetFile::userKey(1))
                     .toString(),
                 QStringLiteral("35#255#0#0|51#0#0#255|52#0#255#0|"));
        QCOMPARE(SoftwareConfig::instance()->getKeyColorCache().value(52).rgb(), QColor(0, 255, 0).rgb());
    }
};

TANDRY_TEST_MAIN(tst_LightingView)
#include "tst_lightingview.moc"
