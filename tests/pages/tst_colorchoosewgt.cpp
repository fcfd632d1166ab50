/*
 * Drives the per-key colour chooser through its buttons, edits and signals and checks what it
 * stores, announces and sends. Most cases build a fixture with a temporary working folder, a
 * signal hub, a data model that records commits, and the chooser. Presets come from
 * config/settings.ini below the current folder, so a case writes that file before it calls
 * build(). The effects are then read from the key colour cache, the raw ini values, spies on the
 * hub and the recorded commits. The preset text format and the shipped presets file are tested
 * without a chooser.
 */
#include "IniFileLine.h"
#include "LightingTestKit.h"
#include "RecordingModel.h"

#include "ColorChooseWgt.h"
#include "ColorWheel.h"
#include "KeyColorPresetFile.h"
#include "KeyType.h"
#include "KeyboardAction.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QButtonGroup>
#include <QFile>
#include <QLineEdit>
#include <QSettings>

#include <memory>
#include <optional>

using namespace lighting;

using Colors = QMap<int, QColor>;
// The alias is needed here: the comma in the map type would split it into two macro arguments.
Q_DECLARE_METATYPE(Colors)

namespace {

// The chooser with its own hub and recording data model, in a working
// directory whose presets file the test writes first.
struct ChooserFixture {
    // The order of these members matters. They are destroyed from last to first, so the chooser
    // goes before the hub and the model it points to, and the working folder outlives them all.
    WorkDir dir;
    SignalObject hub;
    RecordingModel device;
    std::unique_ptr<ColorChooseWgt> chooser;

    // The key colour cache belongs to a singleton, so without this a case would start with the
    // colours of the one before.
    ChooserFixture()
    {
        resetGlobalStateForTests();
        SoftwareConfig::instance()->setKeyColorCache({});
    }

    void build()
    {
        chooser = std::make_unique<ColorChooseWgt>(nullptr, KeyboardAction::instance(), &hub, &device);
    }

    // Worked out anew on each call, so it follows the current folder of the running case.
    static QString filePath() { return QDir::currentPath() + QStringLiteral("/config/settings.ini"); }

    // The raw value of a key, as the file holds it.
    static std::optional<QString> line(const QString &key) { return iniFileLine(filePath(), key); }
    static QString raw(const QString &key) { return line(key).value_or(QString()); }
    // The QSettings object ends with this function and writes pending changes when it is
    // destroyed, so the file is complete on return.
    static void setRaw(const QString &key, const QString &value)
    {
        QSettings settings(filePath(), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    // The index counts from 0 and the label from 1: presetButton(2) is the button of preset 3,
    // stored under rgbPresuppose3. The search goes by the visible text, so a changed label breaks
    // it.
    QToolButton *presetButton(int index) const
    {
        return buttonWithText(chooser.get(), QStringLiteral("预设%1").arg(index + 1));
    }
    QLineEdit *edit(const char *name) const
    {
        return chooser->findChild<QLineEdit *>(QStringLiteral("edit") + QLatin1String(name));
    }
    // Always in the order R, G, B, H, S, V, so mid(0, 3) of the result is the RGB part.
    QStringList edits() const
    {
        QStringList out;
        for (const char *name : {"R", "G", "B", "H", "S", "V"})
            out << edit(name)->text();
        return out;
    }
    // The mode of each board record committed so far, oldest first. An empty list means that no
    // such record was sent.
    QList<int> sentModes() const
    {
        QList<int> out;
        for (const STU_BoardFromPRGB &r : device.committed<STU_BoardFromPRGB>())
            out << r.rgb_mode;
        return out;
    }
};

// Each entry is key#red#green#blue and ends with a bar: here key 5 is red and key 35 is 0, 128,
// 255.
const QString kPreset1 = QStringLiteral("5#255#0#0|35#0#128#255|");
const QString kPreset3 = QStringLiteral("5#1#2#3|12#4#5#6|35#7#8#9|");

// The six presets all differ, and so do the five factory values, so a write to the wrong preset or
// a reset from the wrong source shows in the comparison.
void writeUserPresets()
{
    ChooserFixture::setRaw(QStringLiteral("rgbPresuppose1"), kPreset1);
    ChooserFixture::setRaw(QStringLiteral("rgbPresuppose2"), QStringLiteral("1#10#10#10|"));
    ChooserFixture::setRaw(QStringLiteral("rgbPresuppose3"), kPreset3);
    ChooserFixture::setRaw(QStringLiteral("rgbPresuppose4"), QStringLiteral("4#4#4#4|"));
    ChooserFixture::setRaw(QStringLiteral("rgbPresuppose5"), QStringLiteral("5#5#5#5|"));
    ChooserFixture::setRaw(QStringLiteral("rgbPresuppose6"), QStringLiteral("6#6#6#6|"));
    for (int i = 1; i <= 5; ++i)
        ChooserFixture::setRaw(QStringLiteral("rootPresuppose%1").arg(i),
                               QStringLiteral("%1#200#100#%1|").arg(i));
    // No factory value for preset 6.
}

// The old text is selected first, so the first key replaces it. Each keystroke is an edit of its
// own: 128 passes through 1 and 12 on its way.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class tst_ColorChooseWgt : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void encodeAscending();
    void choosePreset();
    void paintKey();
    void paintKeyBeforeAnyPreset();
    void keyboardColoursFillCurrentPreset();
    void resetCurrent();
    void resetAll();
    void missingFileGivesEmptyPresets();
    void failedWriteIsTold();
    void editsAndSwatches();
    void retranslate();
    void factoryPresetsShipped();
};

// An entry needs exactly four fields or it is dropped whole. Within four fields bad numbers are
// tolerated: a key or colour that is no number becomes 0, and colours are clamped to 0..255, so
// 300 gives 255 and -2 gives 0. Only a negative key drops the entry.
void tst_ColorChooseWgt::decode_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<Colors>("expected");
    QTest::newRow("two") << kPreset1 << Colors{{5, QColor(255, 0, 0)}, {35, QColor(0, 128, 255)}};
    QTest::newRow("three fields") << "5#255#0|" << Colors{};
    QTest::newRow("five fields") << "5#255#0#0#1|" << Colors{};
    QTest::newRow("no number") << "x#1#2#3|" << Colors{{0, QColor(1, 2, 3)}};
    QTest::newRow("later wins") << "7#1#2#3|7#4#5#6|" << Colors{{7, QColor(4, 5, 6)}};
    QTest::newRow("no final bar") << "7#1#2#3" << Colors{{7, QColor(1, 2, 3)}};
    QTest::newRow("empty") << "" << Colors{};
    QTest::newRow("negative key skipped") << "-3#1#2#3|4#1#2#3|" << Colors{{4, QColor(1, 2, 3)}};
    QTest::newRow("colours clamped") << "5#300#-2#abc|" << Colors{{5, QColor(255, 0, 0)}};
}

void tst_ColorChooseWgt::decode()
{
    QFETCH(QString, value);
    QFETCH(Colors, expected);
    const Colors got = KeyColorPresetFile::decode(value);
    QCOMPARE(got.keys(), expected.keys());
    for (int key : expected.keys()) {
        QCOMPARE(got.value(key).rgb(), expected.value(key).rgb());
        // rgb() leaves the alpha out, so opacity needs its own check.
        QCOMPARE(got.value(key).alpha(), 255);
    }
}

// The map sorts by key, so entries given as 35, 5, 12 come out as 5, 12, 35, and the same colours
// always give the same text.
void tst_ColorChooseWgt::encodeAscending()
{
    const Colors colors{{35, QColor(7, 8, 9)}, {5, QColor(1, 2, 3)}, {12, QColor(4, 5, 6)}};
    QCOMPARE(KeyColorPresetFile::encode(colors), kPreset3);
    QCOMPARE(KeyColorPresetFile::encode({}), QString());
}

// One click has to reach four places: the board, the hub, the colour cache and the global lighting
// state. The ini file stays as it was.
void tst_ColorChooseWgt::choosePreset()
{
    ChooserFixture f;
    writeUserPresets();
    f.build();
    // The raw bytes are compared, so a rewrite that kept the values but changed the layout would
    // be noticed as well.
    QFile file(ChooserFixture::filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QSignalSpy change(&f.hub, &SignalObject::sigChangeRGB);
    QSignalSpy show(&f.hub, &SignalObject::sigShowKRGBColor);
    // Switched off first, so that the true found below can only come from the click.
    setKRGBMode(false);

    f.presetButton(2)->click();
    const Colors expected = KeyColorPresetFile::decode(kPreset3);
    QCOMPARE(f.sentModes(), QList<int>{21});
    QVERIFY(f.device.committed<STU_BoardFromPRGB>().last().bitmap & 0x01);
    QCOMPARE(change.count(), 1);
    QCOMPARE(change.at(0).at(0).value<Colors>(), expected);
    QCOMPARE(SoftwareConfig::instance()->getKeyColorCache(), expected);
    QVERIFY(getKRGBMode());
    QCOMPARE(show.count(), 1);
    QCOMPARE(show.at(0).at(0).toBool(), true);
    QCOMPARE(getLightingMode(), 15);
    QVERIFY(f.presetButton(2)->isChecked());

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before); // choosing writes nothing
}

// Painting changes the current preset, in the cache and in the file. Key 35 is overwritten, key 2
// is added and key -1 is ignored, so the three entries of preset 3 become four. The other presets
// keep their values.
void tst_ColorChooseWgt::paintKey()
{
    ChooserFixture f;
    writeUserPresets();
    f.build();
    f.presetButton(2)->click();
    emit f.hub.sigUpdateKeyColorCache(35, QColor(255, 0, 0));
    emit f.hub.sigUpdateKeyColorCache(2, QColor(0, 0, 255));
    emit f.hub.sigUpdateKeyColorCache(-1, QColor(0, 255, 0));
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose3")),
             QStringLiteral("2#0#0#255|5#1#2#3|12#4#5#6|35#255#0#0|"));
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose1")), kPreset1);
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose2")), QStringLiteral("1#10#10#10|"));
    QCOMPARE(SoftwareConfig::instance()->getKeyColorCache().value(35).rgb(), QColor(255, 0, 0).rgb());
    QCOMPARE(SoftwareConfig::instance()->getKeyColorCache().size(), 4);

    // The painted preset is what the chooser holds: choosing it again shows it.
    QSignalSpy change(&f.hub, &SignalObject::sigChangeRGB);
    // Going to another preset and back makes the chooser announce the table it holds for preset 3,
    // now with key 2 in it.
    f.presetButton(0)->click();
    f.presetButton(2)->click();
    QCOMPARE(change.last().at(0).value<Colors>().value(2).rgb(), QColor(0, 0, 255).rgb());
}

// Until a button is pressed the first preset is the current one. Only key 5 changes; key 35 stays,
// and nothing is sent to the board.
void tst_ColorChooseWgt::paintKeyBeforeAnyPreset()
{
    ChooserFixture f;
    writeUserPresets();
    f.build();
    emit f.hub.sigUpdateKeyColorCache(5, QColor(9, 9, 9));
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose1")), QStringLiteral("5#9#9#9|35#0#128#255|"));
    QVERIFY(f.device.commits.isEmpty());
}

// Colours reported by the keyboard replace the whole current preset: the old keys 5 and 35 are
// gone and the negative key is left out. They are stored but neither announced on the hub nor sent
// back.
void tst_ColorChooseWgt::keyboardColoursFillCurrentPreset()
{
    ChooserFixture f;
    writeUserPresets();
    f.build();
    QSignalSpy change(&f.hub, &SignalObject::sigChangeRGB);
    QSignalSpy show(&f.hub, &SignalObject::sigShowKRGBColor);
    const Colors keyboard{{-2, QColor(1, 1, 1)}, {0, QColor(255, 255, 255)}, {79, QColor(10, 20, 30)}};
    emit KeyboardAction::instance()->sigKB2UpdateKRGBInfo(keyboard);
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose1")),
             QStringLiteral("0#255#255#255|79#10#20#30|"));
    QCOMPARE(SoftwareConfig::instance()->getKeyColorCache().keys(), (QList<int>{0, 79}));
    QCOMPARE(change.count(), 0);
    QCOMPARE(show.count(), 0);
    QVERIFY(f.device.commits.isEmpty());

    // The target follows the choice: after this click a report lands in preset 4.
    f.presetButton(3)->click();
    emit KeyboardAction::instance()->sigKB2UpdateKRGBInfo({{1, QColor(2, 2, 2)}});
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose4")), QStringLiteral("1#2#2#2|"));
}

void tst_ColorChooseWgt::resetCurrent()
{
    ChooserFixture f;
    writeUserPresets();
    f.build();
    f.presetButton(1)->click();
    // Choosing the preset has sent a record with mode 21 already. Clearing the list leaves only
    // what the reset sends.
    f.device.commits.clear();
    QSignalSpy change(&f.hub, &SignalObject::sigChangeRGB);
    QSignalSpy show(&f.hub, &SignalObject::sigShowKRGBColor);
    setKRGBMode(false);
    buttonWithText(f.chooser.get(), QStringLiteral("重置当前预设"))->click();

    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose2")), QStringLiteral("2#200#100#2|"));
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose1")), kPreset1);
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose3")), kPreset3);
    const Colors factory = KeyColorPresetFile::decode(QStringLiteral("2#200#100#2|"));
    QCOMPARE(SoftwareConfig::instance()->getKeyColorCache(), factory);
    QCOMPARE(f.sentModes(), QList<int>{21});
    // The table goes out once, also though per-key colours are shown now.
    QCOMPARE(change.count(), 1);
    QCOMPARE(change.at(0).at(0).value<Colors>(), factory);
    QCOMPARE(show.count(), 1);
    QCOMPARE(show.at(0).at(0).toBool(), true);
    QVERIFY(getKRGBMode());
    QCOMPARE(getLightingMode(), 15);
}

void tst_ColorChooseWgt::resetAll()
{
    ChooserFixture f;
    writeUserPresets();
    f.build();
    // Preset 6 is made the current one because it has no factory value, so its reset leaves an
    // empty table to show.
    f.presetButton(5)->click();
    QSignalSpy change(&f.hub, &SignalObject::sigChangeRGB);
    buttonWithText(f.chooser.get(), QStringLiteral("重置所有预设"))->click();
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose%1").arg(i)),
                 QStringLiteral("%1#200#100#%1|").arg(i));
    // Preset 6 has no factory value: it becomes empty, in the file too.
    QVERIFY(ChooserFixture::line(QStringLiteral("rgbPresuppose6")).has_value());
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose6")), QString());
    QVERIFY(SoftwareConfig::instance()->getKeyColorCache().isEmpty());
    // Six presets are reset, but only the current one's table is announced, once.
    QCOMPARE(change.count(), 1);
    QVERIFY(change.at(0).at(0).value<Colors>().isEmpty());
}

// Without a file the presets are simply empty, and looking at them does not create one. The first
// painted key does, and it goes to the chosen preset 5.
void tst_ColorChooseWgt::missingFileGivesEmptyPresets()
{
    ChooserFixture f;
    f.build();
    QSignalSpy change(&f.hub, &SignalObject::sigChangeRGB);
    f.presetButton(4)->click();
    QVERIFY(change.at(0).at(0).value<Colors>().isEmpty());
    QVERIFY(!QFile::exists(ChooserFixture::filePath())); // nothing written at construction or choice
    emit f.hub.sigUpdateKeyColorCache(0, QColor(1, 2, 3));
    QCOMPARE(ChooserFixture::raw(QStringLiteral("rgbPresuppose5")), QStringLiteral("0#1#2#3|"));
}

void tst_ColorChooseWgt::failedWriteIsTold()
{
    ChooserFixture f;
    // A file where the folder should be: the presets file cannot be written.
    QFile blocker(QStringLiteral("config"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.build();
    // Connected after build(), so the count covers only the painted key.
    QSignalSpy toast(&f.hub, &SignalObject::sigShowToastTip);
    emit f.hub.sigUpdateKeyColorCache(3, QColor(1, 2, 3));
    QCOMPARE(toast.count(), 1);
    QCOMPARE(toast.at(0).at(0).value<ToastType>(), ToastType::Warning);
    QCOMPARE(toast.at(0).at(2).toString(), QStringLiteral("颜色预设保存失败"));
    // The painted colour is kept in memory all the same.
    QCOMPARE(SoftwareConfig::instance()->getKeyColorCache().value(3).rgb(), QColor(1, 2, 3).rgb());
}

void tst_ColorChooseWgt::editsAndSwatches()
{
    ChooserFixture f;
    f.build();
    f.chooser->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.chooser.get(), kWaitMs));
    QCOMPARE(f.edits().join(QString()), QString()); // empty until the wheel reports
    QList<QToolButton *> swatches;
    // Searched below the swatch panel only, as the preset buttons of the chooser are of the same
    // class.
    for (QToolButton *b :
         f.chooser->findChild<QWidget *>(QStringLiteral("swatchPanel"))->findChildren<QToolButton *>())
        swatches << b;
    QCOMPARE(swatches.size(), 16);

    swatches.at(13)->click();
    QVERIFY(swatches.at(13)->isChecked());
    QCOMPARE(getCurrentColor().rgb(), QColor(236, 44, 100).rgb());
    QCOMPARE(f.edits().mid(0, 3), (QStringList{"236", "44", "100"}));

    swatches.at(0)->click(); // black
    typeInto(f.edit("R"), QStringLiteral("128"));
    QCOMPARE(getCurrentColor().rgb(), QColor(128, 0, 0).rgb());
    // 128, 0, 0 is hue 0 with full saturation, 255, and value 128: typing one RGB field updates
    // the HSV fields too.
    QCOMPARE(f.edits(), (QStringList{"128", "0", "0", "0", "255", "128"}));

    // Out of range: clamped, and the edit shows what was taken.
    typeInto(f.edit("G"), QStringLiteral("999"));
    QCOMPARE(getCurrentColor().rgb(), QColor(128, 255, 0).rgb());
    QCOMPARE(f.edit("G")->text(), QStringLiteral("255"));
    // Hue runs from 0 to 359, so 400 is cut to 359 and does not wrap round to 40.
    typeInto(f.edit("H"), QStringLiteral("400"));
    QCOMPARE(getCurrentColor().hsvHue(), 359);
    QCOMPARE(f.edit("H")->text(), QStringLiteral("359"));
    // Typed at once (keystrokes would be taken one by one).
    f.edit("V")->setText(QStringLiteral("-5"));
    // setText() does not emit textEdited, the signal of user input, so it is emitted by hand.
    emit f.edit("V")->textEdited(QStringLiteral("-5"));
    QCOMPARE(getCurrentColor().value(), 0);
    QCOMPARE(f.edit("V")->text(), QStringLiteral("0"));
    typeInto(f.edit("B"), QStringLiteral("abc"));
    QCOMPARE(f.edit("B")->text(), QStringLiteral("0"));

    // A grey has no hue: H shows 0, not -1.
    swatches.at(7)->click();
    QCOMPARE(f.edits(), (QStringList{"255", "255", "255", "0", "0", "255"}));
    QVERIFY(f.device.commits.isEmpty()); // picking a colour sends nothing
}

// The event makes the chooser set its texts again. Since buttons are found by their text, finding
// them afterwards shows that the labels, with the number in the preset name, came back right.
void tst_ColorChooseWgt::retranslate()
{
    ChooserFixture f;
    f.build();
    for (int i = 0; i < 6; ++i)
        QVERIFY(f.presetButton(i));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(f.chooser.get(), &change);
    QVERIFY(f.presetButton(5));
    QVERIFY(buttonWithText(f.chooser.get(), QStringLiteral("重置所有预设")));
}

// Each shipped preset must colour exactly the keys with a non-negative code in the key name map,
// none of them black, and the user value must start out equal to the factory one.
void tst_ColorChooseWgt::factoryPresetsShipped()
{
    initKeyNameMap();
    QList<int> keys;
    for (int key : g_keyNameMap.keys()) {
        if (key >= 0)
            keys << key;
    }
    QSettings shipped(QStringLiteral(TANDRY_PRESETS_FILE), QSettings::IniFormat);
    // QSettings reports no error for a missing file either; that case would show in the key
    // comparison below.
    QCOMPARE(shipped.status(), QSettings::NoError);
    for (int i = 0; i < KeyColorPresetFile::kPresetCount; ++i) {
        const QString factory = shipped.value(KeyColorPresetFile::factoryKey(i)).toString();
        QCOMPARE(shipped.value(KeyColorPresetFile::userKey(i)).toString(), factory);
        const Colors preset = KeyColorPresetFile::decode(factory);
        QCOMPARE(preset.keys(), keys);
        for (const QColor &c : preset)
            QVERIFY2(c.rgb() != QColor(0, 0, 0).rgb(), qPrintable(KeyColorPresetFile::factoryKey(i)));
        // Encoding the decoded preset must give back the same text, so the file holds no entry
        // that decoding would drop, clamp or reorder.
        QCOMPARE(KeyColorPresetFile::encode(preset), factory);
    }
    // The six differ from one another.
    QSet<QString> distinct;
    for (int i = 0; i < KeyColorPresetFile::kPresetCount; ++i)
        distinct << shipped.value(KeyColorPresetFile::factoryKey(i)).toString();
    QCOMPARE(distinct.size(), KeyColorPresetFile::kPresetCount);
}

TANDRY_TEST_MAIN(tst_ColorChooseWgt)
#include "tst_colorchoosewgt.moc"
