/*
 * Tests the profile manager against real files in a temporary LocalProfile folder. A test usually
 * writes a profile file, imports it to get an id, and selects that id, which makes a working copy
 * and sends its sections out as signals. Updates change the working copy, and saving writes it to
 * the profile's file. The cases follow this path and then cover imports, renames, refusals, failed
 * writes, thread checks and logging. The manager works relative to the current directory, so init
 * and cleanup move the process in and out of the temporary one.
 */
#include "BindInfo.h"
#include "KB2Records.h"
#include "OffThreadCall.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "ProfileProgress.h"
#include "ResetEachCase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Edit = std::function<void(ProfileManager &)>;
// Lets a data row carry an edit as a column value; sectionUpdates and guiThreadOnly fetch it and
// run it on the manager made by init.
Q_DECLARE_METATYPE(Edit)

namespace {

// Turns progress calls into entries of the same list that the signal handlers write to, so one
// comparison covers the order of both. A text alone adds no entry; it is kept until setValue joins
// it to the number, giving for example "text@15". The list is held by reference and must outlive
// this object.
class RecordingProgress : public ProfileProgress
{
public:
    explicit RecordingProgress(QStringList &events)
        : m_events(events)
    {
    }
    void setText(const QString &text) override { m_text = text; }
    void setValue(int value) override { m_events << QStringLiteral("%1@%2").arg(m_text).arg(value); }

private:
    QStringList &m_events;
    QString m_text;
};

// Names a signal and the keys it carried, not their values. A QVariantHash has no fixed order, so
// the keys are sorted to make the text repeatable: a section holding "34" gives "LayoutDB(34)", an
// empty one "LayoutDB()".
QString sectionEvent(const char *name, const QVariantHash &section)
{
    QStringList keys = section.keys();
    keys.sort();
    return QStringLiteral("%1(%2)").arg(QLatin1String(name), keys.join(QLatin1Char(',')));
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text that doesn't parse, or whose top level is not an object, gives an empty object without
// complaint. A typing error in a test literal therefore shows up as missing sections, not as a
// parse error.
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(json).object(); }

// A Qt message handler is a plain function pointer and can't capture anything, so the collected
// lines have to live outside the test class.
QStringList g_debugLines;

void collectDebugLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // While this handler is installed, messages of other types are dropped, neither collected nor
    // passed on to the previous handler.
    if (type == QtDebugMsg)
        g_debugLines << QStringLiteral("%1: %2").arg(QLatin1String(context.category), message);
}

} // namespace

class tst_ProfileManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectSendsSectionsInOrder_data();
    void selectSendsSectionsInOrder();
    void selectWithoutStoredProfileSendsNothing_data();
    void selectWithoutStoredProfileSendsNothing();
    void currentProfileIsACopyUntilSaved();
    void fullProfileSurvivesTheFile();

    void sectionUpdates_data();
    void sectionUpdates();
    void advancedKeyEntries_data();
    void advancedKeyEntries();

    void idsStayUniqueAfterCopyAndDelete();
    void importTakesNameFromFile();
    void importRefusesDamagedFiles_data();
    void importRefusesDamagedFiles();
    void importFromElsewhere();
    void importOverCurrentSurvivesSave();
    void loadIntoOnlyHeldIds();

    void renameMovesTheFile();
    void renameOfCopyKeepsSourceFile();
    void renameRefusals_data();
    void renameRefusals();

    void saveAsAndExport();
    void failedWritesAreReported();

    void guiThreadOnly_data();
    void guiThreadOnly();
    void perBindingLineOffByDefault();

private:
    // The result is joined to file names without a separator in between, so it has to end with
    // one.
    QString folder() const { return ProfileManager::profileFolder(); }
    void put(const QString &fileName, const QJsonObject &profile);
    int importNew(const QString &fileName, const QJsonObject &profile);
    QJsonObject readBack(const QString &fileName);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProfileManager> m_manager;
    QString m_oldCurrent;
};

void tst_ProfileManager::init()
{
    m_oldCurrent = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // The folder is made after the change of directory and before the manager, so the manager
    // finds it in place and empty.
    QVERIFY(QDir().mkdir("LocalProfile"));
    m_manager = std::make_unique<ProfileManager>();
}

void tst_ProfileManager::cleanup()
{
    // The order matters: the manager goes while its folder still exists, and the process leaves
    // the directory before that is deleted, as some platforms refuse to remove a current
    // directory.
    m_manager.reset();
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
}

// A failed check here ends this helper alone. The calling test goes on and then usually fails at
// the import, with the reason already in the log.
void tst_ProfileManager::put(const QString &fileName, const QJsonObject &profile)
{
    QString error;
    QVERIFY2(ProfileFile::write(folder() + fileName, profile, error), qPrintable(error));
}

// Returns the id of the new profile, or 0 if the import was refused. Ids start at 1, so 0 can't be
// mistaken for a profile. The import also sets ProfileName from the file name, so the held profile
// has one key more than a profile passed without it.
int tst_ProfileManager::importNew(const QString &fileName, const QJsonObject &profile)
{
    put(fileName, profile);
    int id = 0;
    if (!m_manager->ImportProfile(fileName, &id))
        return 0;
    return id;
}

QJsonObject tst_ProfileManager::readBack(const QString &fileName)
{
    QJsonObject profile;
    QString error;
    // The result is not checked: a failed read leaves the object empty, and the caller's
    // comparison with real content then fails.
    ProfileFile::read(folder() + fileName, profile, error);
    return profile;
}

// --- applying a profile --------------------------------------------------------

void tst_ProfileManager::selectSendsSectionsInOrder_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QStringList>("events");

    const QString rgbPerf = QStringLiteral("正在下发RGB和性能参数，请稍等...@15");
    const QString custom = QStringLiteral("正在下发按键模式数据，请稍等...@30");
    const QString touch = QStringLiteral("正在下发自定义按键数据，请稍等...@60");
    const QString advanced = QStringLiteral("正在下发高级键参数，请稍等...@80");

    // The light section goes out before the first progress step. The mark at 15 belongs to the
    // performance section and comes just before it, as do the marks at 30, 60 and 80 for the
    // sections that follow them.
    QTest::newRow("every section") << parse(
        R"({"KeyboardRGB":{"rgb-mode":3},"KeyPerformance":{"deadSpacePress":100},
                     "KeyCustom":{"fn0-layout":{"34":51}},"KeyTouchDB":{"34":{"work-mode":2}},
                     "AdvancedKey":{"39":{"bindItem":"RS","switchType":40}}})")
                                   << QStringList{"ColorLights(rgb-mode)",
                                                  rgbPerf,
                                                  "Sensitivity(deadSpacePress)",
                                                  custom,
                                                  "LayoutKey(fn0-layout)",
                                                  touch,
                                                  "LayoutDB(34)",
                                                  advanced,
                                                  "AdvancedKey(39)",
                                                  "KeyColorClear"};
    // A section that is missing produces neither its signal nor its progress step. The advanced
    // keys are the exception: the step at 80 is still reported, and a clear signal takes the place
    // of the data.
    QTest::newRow("no advanced keys")
        << parse(R"({"KeyTouchDB":{"34":{"work-mode":2}}})")
        << QStringList{touch, "LayoutDB(34)", advanced, "ClearAdvancedKey", "KeyColorClear"};
    // A section that is present but empty is still sent, as "AdvancedKey()". This differs from a
    // missing one, which leads to ClearAdvancedKey. The mark at 15 is absent because there is no
    // performance section.
    QTest::newRow("empty advanced keys")
        << parse(R"({"KeyboardRGB":{"rgb-mode":1},"AdvancedKey":{}})")
        << QStringList{"ColorLights(rgb-mode)", advanced, "AdvancedKey()", "KeyColorClear"};
    // A number, null, an array or a string in place of a section counts as if the section were
    // missing.
    QTest::newRow("sections that are no objects")
        << parse(R"({"KeyboardRGB":5,"KeyPerformance":null,"KeyCustom":[1],"AdvancedKey":"x"})")
        << QStringList{advanced, "ClearAdvancedKey", "KeyColorClear"};
}

void tst_ProfileManager::selectSendsSectionsInOrder()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QStringList, events);

    const int id = importNew("p.kb", profile);
    QVERIFY(id > 0);

    QStringList seen;
    RecordingProgress progress(seen);
    m_manager->setProgress(&progress);
    ProfileManager *m = m_manager.get();
    connect(m, &ProfileManager::sigUIProfileColorLights,
            [&](const QVariantHash &h) { seen << sectionEvent("ColorLights", h); });
    connect(m, &ProfileManager::sigUIProfileSensitivity,
            [&](const QVariantHash &h) { seen << sectionEvent("Sensitivity", h); });
    connect(m, &ProfileManager::sigUIProfileLayoutKey,
            [&](const QVariantHash &h) { seen << sectionEvent("LayoutKey", h); });
    connect(m, &ProfileManager::sigUIProfileLayoutDB,
            [&](const QVariantHash &h) { seen << sectionEvent("LayoutDB", h); });
    connect(m, &ProfileManager::sigUIProfileAdvancedKey,
            [&](const QVariantHash &h) { seen << sectionEvent("AdvancedKey", h); });
    connect(m, &ProfileManager::sigUIProfileClearAdvancedKey, [&] { seen << "ClearAdvancedKey"; });
    connect(m, &ProfileManager::sigUIProfileKeyColorClear, [&] { seen << "KeyColorClear"; });

    m->SelectCurrentProfile(id);
    // Compared straight after the call with no event loop in between, so the signals have to be
    // delivered while SelectCurrentProfile is still running.
    QCOMPARE(seen, events);
    QCOMPARE(m->currentId(), id);
}

void tst_ProfileManager::selectWithoutStoredProfileSendsNothing_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("no profile") << 0;
    QTest::newRow("unknown id") << 7;
}

void tst_ProfileManager::selectWithoutStoredProfileSendsNothing()
{
    QFETCH(int, id);
    // A real profile is selected first, so that the empty working copy checked later comes from
    // the second selection and is not just the state at start-up.
    const int held = importNew("p.kb", parse(R"({"KeyboardRGB":{"rgb-mode":1}})"));
    m_manager->SelectCurrentProfile(held);
    QVERIFY(!m_manager->currentProfile().isEmpty());

    QSignalSpy rgb(m_manager.get(), &ProfileManager::sigUIProfileColorLights);
    QSignalSpy clear(m_manager.get(), &ProfileManager::sigUIProfileClearAdvancedKey);
    QSignalSpy done(m_manager.get(), &ProfileManager::sigUIProfileKeyColorClear);
    m_manager->SelectCurrentProfile(id);

    // The id is taken over even if no profile stands behind it, so a current id other than 0 does
    // not prove that there is a current profile.
    QCOMPARE(m_manager->currentId(), id);
    QVERIFY(m_manager->currentProfile().isEmpty());
    // Not even the clear and closing signals are sent, which sets this apart from selecting a
    // profile that has no sections of use.
    QCOMPARE(rgb.count() + clear.count() + done.count(), 0);
}

void tst_ProfileManager::currentProfileIsACopyUntilSaved()
{
    const int id = importNew("a.kb", parse(R"({"KeyboardRGB":{"rgb-mode":1}})"));
    const QByteArray before = bytesOf(folder() + "a.kb");
    m_manager->SelectCurrentProfile(id);
    m_manager->UpdateKeyboardRGBValue("rgb-mode", 9);

    // The edit to 9 lives in the working copy alone: the held profile still says 1 and the file
    // has not changed by a byte.
    QCOMPARE(m_manager->profile(id).value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 1);
    QCOMPARE(bytesOf(folder() + "a.kb"), before);

    QVERIFY(m_manager->SaveCurrentProfile());
    QCOMPARE(readBack("a.kb"), m_manager->currentProfile());

    // Selecting again drops unsaved changes in favour of the stored profile.
    m_manager->UpdateKeyboardRGBValue("rgb-mode", 5);
    m_manager->SelectCurrentProfile(id);
    // The value is 1 and not the 9 saved above. SaveCurrentProfile writes the file but leaves the
    // held profile as it was, and selecting copies from the held profile, not from disk.
    QCOMPARE(m_manager->currentProfile().value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 1);
}

void tst_ProfileManager::fullProfileSurvivesTheFile()
{
    // Starts with an empty KeyCustom section, so the other sections have to be created by the
    // updates below. The import adds ProfileName "full".
    const int id = importNew("full.kb", parse(R"({"KeyCustom":{}})"));
    m_manager->SelectCurrentProfile(id);
    ProfileManager &m = *m_manager;

    m.UpdateKeyboardRGB({{"rgb-mode", 3},
                         {"rgb-luminance", 4},
                         {"rgb-speed", 2},
                         {"rgb-sleep", 10},
                         {"rgb-direction", true}});
    m.UpdateKeyPerformance({{"global-key-touch", 1234.5},
                            {"deadSpacePress", 100.0},
                            {"deadSpaceRelease", 150.0},
                            {"super-light-speed", false}});
    m.UpdateKeyCustomLayer(0, {{"34", 51}, {"63", 60}});
    // Touches a layer that has no entries yet, so this single remap has to create "fn3-layout"
    // beside the layer written above.
    m.UpdateKeyCustomKey(3, 16, 17);
    KeyTouchEntry rapid;
    rapid.workMode = KeyTouchEntry::RapidTrigger;
    rapid.travel = 1200;
    rapid.pressDistance = 250;
    rapid.releaseDistance = 400;
    m.UpdateKeyTouchDB({{34, rapid}, {35, KeyTouchEntry{}}});

    DKSInfo dks;
    dks.key = 30;
    dks.touchDis = {0.5, 1.25, 3.3, 3.8};
    dks.bindKey = {4, -1, 6, -1};
    dks.triggerValue = QStringList{"1000000", "0110000", "0000000", "1111111"};
    const MTInfo mt{31, 63, 52, 350};
    TGLInfo tgl{32, 5, 300};
    MPTInfo mpt{33, {7, 8, -1}, {800, 1600, 3200}};
    ENDInfo end{36, 9};
    SOCDInfo socd{37, 38};
    RSInfo rs{39, 40};
    MACROInfo macro;
    macro.key = 41;
    macro.macroName = "20240101120000";
    macro.macroKeys = {MACRO_Key{true, "A", 10}};
    // The variant's type decides how a record is stored. The eight records use eight different
    // keys, so none replaces another and the section ends up with eight entries.
    for (const QVariant &record :
         {QVariant::fromValue(dks), QVariant::fromValue(mt), QVariant::fromValue(tgl),
          QVariant::fromValue(mpt), QVariant::fromValue(end), QVariant::fromValue(socd),
          QVariant::fromValue(rs), QVariant::fromValue(macro)})
        m.UpdateBoardAdvancedKey(record);

    const QJsonObject current = m.currentProfile();
    QCOMPARE(current.value("AdvancedKey").toObject().size(), 8);
    // Every field in its own key.
    QCOMPARE(current.value("KeyTouchDB").toObject().value("34").toObject(),
             parse(R"({"work-mode":2,"keyTouchDis":1200,"quickTouchPressDis":250,"quickTouchUpDis":400})"));
    QCOMPARE(current.value("AdvancedKey").toObject().value("31").toObject(),
             parse(R"({"bindItem":"MT","pressType":63,"clickType":52,"delay":350})"));
    QVERIFY(m.SaveCurrentProfile());

    const QByteArray onDisk = bytesOf(folder() + "full.kb");
    // The file is scrambled, so plain section names must not be found in its bytes.
    QVERIFY(!onDisk.contains("AdvancedKey"));
    QVERIFY(!onDisk.contains("ProfileName"));

    // A second manager knows nothing but the file, so whatever it holds afterwards has made the
    // whole way through saving and importing. Its ProfileName again comes from "full.kb" and so
    // matches.
    ProfileManager fresh;
    int freshId = 0;
    QVERIFY(fresh.ImportProfile("full.kb", &freshId));
    QCOMPARE(fresh.profile(freshId), current);
}

// --- section updates -------------------------------------------------------------

void tst_ProfileManager::sectionUpdates_data()
{
    QTest::addColumn<QJsonObject>("start");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QJsonObject>("expected");

    // Used by several rows with different starting points. The arguments are layer 2, key 34 and
    // new value 51, which end up as "34":51 under "fn2-layout".
    const auto customKey = [](ProfileManager &m) { m.UpdateKeyCustomKey(2, 34, 51); };
    QTest::newRow("key remap creates section and layer")
        << parse(R"({"ProfileName":"p"})") << Edit(customKey)
        << parse(R"({"ProfileName":"p","KeyCustom":{"fn2-layout":{"34":51}}})");
    QTest::newRow("key remap keeps other keys and layers")
        << parse(R"({"KeyCustom":{"fn2-layout":{"30":31},"fn0-layout":{"1":2}}})") << Edit(customKey)
        << parse(R"({"KeyCustom":{"fn2-layout":{"30":31,"34":51},"fn0-layout":{"1":2}}})");
    // A null layer inside a proper section is replaced by an object, while a null section, two
    // rows further down, is left as it is.
    QTest::newRow("key remap on null layer")
        << parse(R"({"KeyCustom":{"fn2-layout":null}})") << Edit(customKey)
        << parse(R"({"KeyCustom":{"fn2-layout":{"34":51}}})");
    // The array is discarded and a new section put in its place, so of the wrong kinds tried here
    // only null blocks the edit.
    QTest::newRow("key remap on section that is no object")
        << parse(R"({"KeyCustom":[1,2]})") << Edit(customKey)
        << parse(R"({"KeyCustom":{"fn2-layout":{"34":51}}})");
    QTest::newRow("key remap leaves null section")
        << parse(R"({"KeyCustom":null})") << Edit(customKey) << parse(R"({"KeyCustom":null})");
    // In contrast to a single remap, the given map becomes the whole layer: the old entry for key
    // 30 is gone, while layer 0 is not touched.
    QTest::newRow("layer replaced whole")
        << parse(R"({"KeyCustom":{"fn1-layout":{"30":31},"fn0-layout":{"1":2}}})")
        << Edit([](ProfileManager &m) {
               m.UpdateKeyCustomLayer(1, {{"5", 6}});
           })
        << parse(R"({"KeyCustom":{"fn1-layout":{"5":6},"fn0-layout":{"1":2}}})");

    // Setting one light value does not create the section, unlike a key remap or
    // UpdateKeyboardRGB, which is given the whole section.
    QTest::newRow("single light value needs the section")
        << parse(R"({"ProfileName":"p"})")
        << Edit([](ProfileManager &m) { m.UpdateKeyboardRGBValue("rgb-mode", 4); })
        << parse(R"({"ProfileName":"p"})");
    // The value's name decides its stored type. The number 1 for "rgb-direction" becomes true, and
    // 3.6 for "rgb-speed" is rounded to 4, not cut to 3.
    QTest::newRow("single light values: bool direction, rounded ints")
        << parse(R"({"KeyboardRGB":{"rgb-mode":1}})") << Edit([](ProfileManager &m) {
               m.UpdateKeyboardRGBValue("rgb-direction", 1);
               m.UpdateKeyboardRGBValue("rgb-speed", 3.6);
           })
        << parse(R"({"KeyboardRGB":{"rgb-mode":1,"rgb-direction":true,"rgb-speed":4}})");
    // The fraction in 1234.5 shows that stored values may have one, yet a single update rounds:
    // 1500.4 is stored as 1500. For "super-light-speed" the number 2 becomes true, as a value
    // other than 0 counts as on.
    QTest::newRow("single performance values")
        << parse(R"({"KeyPerformance":{"global-key-touch":1234.5}})") << Edit([](ProfileManager &m) {
               m.UpdateKeyPerformanceValue("global-key-touch", 1500.4);
               m.UpdateKeyPerformanceValue("super-light-speed", 2);
           })
        << parse(R"({"KeyPerformance":{"global-key-touch":1500,"super-light-speed":true}})");
    // The key "old" disappears, which shows that the section is replaced and not merged.
    QTest::newRow("whole light section replaced")
        << parse(R"({"KeyboardRGB":{"rgb-mode":1,"old":true}})") << Edit([](ProfileManager &m) {
               m.UpdateKeyboardRGB({{"rgb-mode", 2}});
           })
        << parse(R"({"KeyboardRGB":{"rgb-mode":2}})");

    // The entry is merged by key: 35 is added and 34 stays. OwnTravel is stored as work mode 1,
    // and the three distances go under keys of their own, with different numbers so that a mix-up
    // would show.
    const auto touchEntry = [](ProfileManager &m) {
        KeyTouchEntry own;
        own.workMode = KeyTouchEntry::OwnTravel;
        own.travel = 800;
        own.pressDistance = 300;
        own.releaseDistance = 450;
        m.UpdateKeyTouchDB({{35, own}});
    };
    QTest::newRow("travel entry added beside others")
        << parse(R"({"KeyTouchDB":{"34":{"work-mode":2}}})") << Edit(touchEntry)
        << parse(
               R"({"KeyTouchDB":{"34":{"work-mode":2},"35":{"work-mode":1,"keyTouchDis":800,"quickTouchPressDis":300,"quickTouchUpDis":450}}})");
    QTest::newRow("travel entry leaves null section")
        << parse(R"({"KeyTouchDB":null})") << Edit(touchEntry) << parse(R"({"KeyTouchDB":null})");
    // An empty map must not leave an empty section behind, because a section that is present
    // changes what selecting the profile sends.
    QTest::newRow("no travel entries, no section")
        << parse(R"({"ProfileName":"p"})") << Edit([](ProfileManager &m) { m.UpdateKeyTouchDB({}); })
        << parse(R"({"ProfileName":"p"})");

    QTest::newRow("binding removed") << parse(
        R"({"AdvancedKey":{"31":{"bindItem":"END","switchType":1},"32":{"bindItem":"END","switchType":2}}})")
                                     << Edit([](ProfileManager &m) { m.RemoveBoardAdvancedKey(31); })
                                     << parse(R"({"AdvancedKey":{"32":{"bindItem":"END","switchType":2}}})");
    QTest::newRow("removal creates no section")
        << parse(R"({"ProfileName":"p"})") << Edit([](ProfileManager &m) { m.RemoveBoardAdvancedKey(31); })
        << parse(R"({"ProfileName":"p"})");
    // Null is kept here too, so adding a binding to such a profile has no effect.
    QTest::newRow("binding leaves null section")
        << parse(R"({"AdvancedKey":null})") << Edit([](ProfileManager &m) {
               m.UpdateBoardAdvancedKey(QVariant::fromValue(ENDInfo{31, 1}));
           })
        << parse(R"({"AdvancedKey":null})");
}

void tst_ProfileManager::sectionUpdates()
{
    QFETCH(QJsonObject, start);
    QFETCH(Edit, edit);
    QFETCH(QJsonObject, expected);

    m_manager->SelectCurrentProfile(importNew("p.kb", start));
    // The import writes the name taken from "p.kb" into the profile, so it is added to the
    // expected result. Rows that already contain the name are not changed by this.
    expected.insert("ProfileName", "p");
    edit(*m_manager);
    QCOMPARE(m_manager->currentProfile(), expected);
}

void tst_ProfileManager::advancedKeyEntries_data()
{
    QTest::addColumn<QVariant>("record");
    QTest::addColumn<QJsonObject>("advanced");

    const QJsonObject before = parse(R"({"50":{"bindItem":"END","switchType":7}})");
    // Builds the expected section by replacing the entry for key 50. The old END entry must be
    // gone completely: a "switchType" left over from it would make the comparison fail.
    const auto with = [&](const char *entry) {
        QJsonObject section = before;
        section.insert("50", parse(entry));
        return section;
    };
    DKSInfo dks;
    dks.key = 50;
    dks.touchDis = {0.5, 3.8};
    dks.bindKey = {4, -1};
    dks.triggerValue = QStringList{"1000000", "0000001"};
    MTInfo mt;
    mt.key = 50;
    MACROInfo macro;
    macro.key = 50;
    macro.macroName = "宏1";
    macro.macroKeys = {MACRO_Key{true, "A", 10}, MACRO_Key{false, "A", 0}};

    // The stored tag is "TDKS", not the row's name "DKS".
    QTest::newRow("DKS")
        << QVariant::fromValue(dks)
        << with(
               R"({"bindItem":"TDKS","bindKey":[4,-1],"triggerValue":["1000000","0000001"],"touchDis":[0.5,3.8]})");
    // With just the key set, the stored entry shows the record's own defaults: -1 for both key
    // types and a delay of 200.
    QTest::newRow("MT defaults") << QVariant::fromValue(mt)
                                 << with(R"({"bindItem":"MT","pressType":-1,"clickType":-1,"delay":200})");
    QTest::newRow("MT") << QVariant::fromValue(MTInfo{50, 63, 52, 350})
                        << with(R"({"bindItem":"MT","pressType":63,"clickType":52,"delay":350})");
    QTest::newRow("TGL") << QVariant::fromValue(TGLInfo{50, 30, 200})
                         << with(R"({"bindItem":"TGL","switchType":30,"delay":200})");
    // The record's second list, the numbers 800, 1600 and 3200, is stored under "triggerValue", a
    // name that the DKS entry uses for strings.
    QTest::newRow("MPT") << QVariant::fromValue(MPTInfo{50, {7, 8, -1}, {800, 1600, 3200}})
                         << with(R"({"bindItem":"MPT","bindKey":[7,8,-1],"triggerValue":[800,1600,3200]})");
    QTest::newRow("END replaces END")
        << QVariant::fromValue(ENDInfo{50, 9}) << with(R"({"bindItem":"END","switchType":9})");
    QTest::newRow("SOCD") << QVariant::fromValue(SOCDInfo{50, 51})
                          << with(R"({"bindItem":"SOCD","switchType":51})");
    QTest::newRow("RS") << QVariant::fromValue(RSInfo{50, 51})
                        << with(R"({"bindItem":"RS","switchType":51})");
    // The two recorded steps are left out on purpose: an entry refers to its macro by name, so the
    // steps can't be recovered from the profile.
    QTest::newRow("MACRO keeps only the name")
        << QVariant::fromValue(macro) << with(R"({"bindItem":"MACRO","macroName":"宏1"})");

    QJsonObject other = before;
    other.insert("12", parse(R"({"bindItem":"RS","switchType":13})"));
    QTest::newRow("other key") << QVariant::fromValue(RSInfo{12, 13}) << other;
    // A plain number, and in the next row a single macro step, are valid variants but no binding.
    // They must be ignored and leave the section as it was.
    QTest::newRow("no binding record") << QVariant(50) << before;
    QTest::newRow("key info is no binding record") << QVariant::fromValue(MACRO_Key{}) << before;
}

void tst_ProfileManager::advancedKeyEntries()
{
    QFETCH(QVariant, record);
    QFETCH(QJsonObject, advanced);

    m_manager->SelectCurrentProfile(
        importNew("p.kb", parse(R"({"AdvancedKey":{"50":{"bindItem":"END","switchType":7}}})")));
    m_manager->UpdateBoardAdvancedKey(record);
    QCOMPARE(m_manager->currentProfile().value("AdvancedKey").toObject(), advanced);
}

// --- the store --------------------------------------------------------------------

void tst_ProfileManager::idsStayUniqueAfterCopyAndDelete()
{
    const QJsonObject a = parse(R"({"KeyboardRGB":{"rgb-mode":1}})");
    const QJsonObject b = parse(R"({"KeyboardRGB":{"rgb-mode":2}})");
    // Ids are counted up from 1 in the order of import.
    QCOMPARE(importNew("a.kb", a), 1);
    QCOMPARE(importNew("b.kb", b), 2);
    QCOMPARE(importNew("c.kb", a), 3);
    const QJsonObject storedB = m_manager->profile(2);

    QSignalSpy applied(m_manager.get(), &ProfileManager::sigUIProfileColorLights);
    // Copying does more than duplicate: the copy gets the next id, becomes the current profile and
    // is applied, hence the one light signal counted below.
    QCOMPARE(m_manager->CopyProfile(2), 4);
    QCOMPARE(m_manager->currentId(), 4);
    QCOMPARE(m_manager->currentProfile(), storedB);
    QCOMPARE(applied.count(), 1);
    QCOMPARE(m_manager->profile(2), storedB);
    // A copy lives in memory only until it is renamed or saved elsewhere, so it has no path yet.
    QVERIFY(m_manager->profilePath(4).isEmpty());
    QCOMPARE(m_manager->CopyProfile(0), 0);
    QCOMPARE(m_manager->CopyProfile(99), 0);

    QVERIFY(m_manager->DeleteProfile(2));
    QVERIFY(!QFile::exists(folder() + "b.kb"));
    QVERIFY(m_manager->profile(2).isEmpty());

    // The copy has no file of its own: deleting it removes nothing on disk.
    QVERIFY(m_manager->DeleteProfile(4));
    QCOMPARE(QDir(folder()).entryList(QDir::Files), (QStringList{"a.kb", "c.kb"}));

    // The ids 2 and 4 are free again but must not be handed out a second time, or an old reference
    // to them would lead to another profile.
    QCOMPARE(importNew("d.kb", b), 5);
    QCOMPARE(m_manager->profileIds(), (QList<int>{1, 3, 5}));
    QCOMPARE(m_manager->ProfileIdForFile("d.kb"), 5);
}

void tst_ProfileManager::importTakesNameFromFile()
{
    const int id = importNew("Home Setup.old.kb", parse(R"({"ProfileName":"other","KeyCustom":{}})"));
    QVERIFY(id > 0);
    // The name ends at the first dot, so "Home Setup.old.kb" gives "Home Setup", and the "other"
    // stored in the file is overwritten. The path below keeps the full file name.
    QCOMPARE(m_manager->profile(id).value("ProfileName").toString(), QStringLiteral("Home Setup"));
    QCOMPARE(m_manager->profilePath(id), folder() + "Home Setup.old.kb");

    // One file, one id; and only files of the profile folder.
    int again = 0;
    QVERIFY(!m_manager->ImportProfile("Home Setup.old.kb", &again));
    QString error;
    // This file exists and holds a valid profile, so the refusal below is due to its place outside
    // the folder and not to its content.
    QVERIFY(ProfileFile::write(m_dir->filePath("up.kb"), parse(R"({"KeyCustom":{}})"), error));
    QVERIFY(!m_manager->ImportProfile("../up.kb", &again));
    // Both refused imports leave the id they were given untouched.
    QCOMPARE(again, 0);
    QCOMPARE(m_manager->profileIds(), QList<int>{id});
}

void tst_ProfileManager::importRefusesDamagedFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");

    const auto scrambled = [](QByteArray text, char key) {
        for (char &b : text)
            b ^= key;
        return text;
    };
    QTest::newRow("empty object") << "x.kb" << scrambled("{}", 0x5A);
    QTest::newRow("array") << "x.kb" << scrambled("[]", 0x5A);
    QTest::newRow("not JSON") << "x.kb" << scrambled("hello", 0x5A);
    QTest::newRow("other key") << "x.kb" << scrambled(R"({"KeyCustom":{}})", 0x21);
}

void tst_ProfileManager::importRefusesDamagedFiles()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);

    QFile file(folder() + fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QVERIFY(!m_manager->ImportProfile(fileName));
    // Asking for replacement makes no difference: content is checked before something is
    // overwritten, and the damaged file keeps its bytes.
    QCOMPARE(m_manager->ImportProfileFrom(file.fileName(), true), ProfileManager::ImportResult::Refused);
    QVERIFY(m_manager->profileIds().isEmpty());
    QCOMPARE(bytesOf(file.fileName()), bytes);
    // The id is 1, so the refused imports have not used one up.
    QCOMPARE(importNew("good.kb", parse(R"({"KeyCustom":{}})")), 1);
}

void tst_ProfileManager::importFromElsewhere()
{
    using R = ProfileManager::ImportResult;
    QTemporaryDir outside;
    // Returns the path whether or not the write worked. If it failed, the import that uses the
    // path reports Refused instead of the result expected there.
    const auto outsideFile = [&](const QString &name, const QJsonObject &profile) {
        QString error;
        ProfileFile::write(outside.filePath(name), profile, error);
        return outside.filePath(name);
    };
    const int a = importNew("a.kb", parse(R"({"KeyboardRGB":{"rgb-mode":1}})"));
    const QByteArray aBytes = bytesOf(folder() + "a.kb");
    int id = 0;

    // The chosen file already is the profile's file: it must survive.
    QCOMPARE(m_manager->ImportProfileFrom(folder() + "a.kb", true, &id), R::AlreadyListed);
    QCOMPARE(id, a);
    QCOMPARE(bytesOf(folder() + "a.kb"), aBytes);

    put("loose.kb", parse(R"({"KeyCustom":{}})"));
    // A file that lies in the profile folder but is not held yet is taken on where it is, with no
    // question of replacing it.
    QCOMPARE(m_manager->ImportProfileFrom(folder() + "loose.kb", false, &id), R::Imported);
    QCOMPARE(m_manager->profilePath(id), folder() + "loose.kb");

    const QString newer = outsideFile("a.kb", parse(R"({"KeyboardRGB":{"rgb-mode":7}})"));
    id = 0;
    // Without permission to replace, the name clash is reported back, which leaves the decision to
    // the caller. Neither the id nor the existing file changes.
    QCOMPARE(m_manager->ImportProfileFrom(newer, false, &id), R::NameTaken);
    QCOMPARE(id, 0);
    QCOMPARE(bytesOf(folder() + "a.kb"), aBytes);

    QCOMPARE(m_manager->ImportProfileFrom(newer, true, &id), R::Replaced);
    // Replacing keeps the id of the profile that had the file name, so no second entry appears.
    // The file becomes a byte copy of the source, and the held profile changes with it from mode 1
    // to mode 7.
    QCOMPARE(id, a);
    QCOMPARE(bytesOf(folder() + "a.kb"), bytesOf(newer));
    QCOMPARE(m_manager->profile(a).value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 7);

    QCOMPARE(m_manager->ImportProfileFrom(outsideFile("new.kb", parse(R"({"KeyCustom":{}})")), false, &id),
             R::Imported);
    QCOMPARE(readBack("new.kb").value("KeyCustom"), QJsonValue(QJsonObject()));
    QCOMPARE(m_manager->ImportProfileFrom(outside.filePath("missing.kb"), true), R::Refused);
    // The three are a.kb, loose.kb and new.kb; the replaced, refused and already listed imports
    // add no entry.
    QCOMPARE(m_manager->profileIds().size(), 3);
}

void tst_ProfileManager::importOverCurrentSurvivesSave()
{
    const int a = importNew("a.kb", parse(R"({"KeyboardRGB":{"rgb-mode":1}})"));
    m_manager->SelectCurrentProfile(a);
    QTemporaryDir outside;
    QString error;
    QVERIFY(ProfileFile::write(outside.filePath("a.kb"), parse(R"({"KeyboardRGB":{"rgb-mode":7}})"), error));

    // The target is the current profile, so the working copy has to be refreshed along with the
    // held one. If it still had mode 1, the save below would write that over the imported file.
    QCOMPARE(m_manager->ImportProfileFrom(outside.filePath("a.kb"), true),
             ProfileManager::ImportResult::Replaced);
    // Closing saves the current profile: the imported content must be what lands.
    QVERIFY(m_manager->SaveCurrentProfile());
    QCOMPARE(readBack("a.kb").value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 7);
}

void tst_ProfileManager::loadIntoOnlyHeldIds()
{
    const int a = importNew("a.kb", parse(R"({"KeyCustom":{}})"));
    put("saved.kb", parse(R"({"ProfileName":"kept","KeyboardRGB":{"rgb-mode":2}})"));

    // The id after the last one in use has no profile. Loading into it is refused and must not
    // create an entry.
    QVERIFY(!m_manager->LoadProfileInto(a + 1, "saved.kb"));
    QVERIFY(m_manager->profile(a + 1).isEmpty());

    QVERIFY(m_manager->LoadProfileInto(a, "saved.kb"));
    // The content is taken over as stored, including the name "kept". An import would have
    // replaced that name with "saved".
    QCOMPARE(m_manager->profile(a), readBack("saved.kb"));
    // Only the content comes from saved.kb; the profile still belongs to a.kb, which is where a
    // later save will go.
    QCOMPARE(m_manager->profilePath(a), folder() + "a.kb");
    // The failed load above did not use up this id.
    QCOMPARE(importNew("b.kb", parse(R"({"KeyCustom":{}})")), a + 1);
}

// --- renaming -------------------------------------------------------------------

void tst_ProfileManager::renameMovesTheFile()
{
    const int id = importNew("a.kb", parse(R"({"KeyboardRGB":{"rgb-mode":1}})"));
    // A rename covers the file name, the path and the ProfileName inside the profile together.
    // Blanks within a name and letters outside ASCII are allowed.
    QCOMPARE(m_manager->RenameProfile(id, "工作 1"), ProfileManager::RenameResult::Renamed);

    QVERIFY(!QFile::exists(folder() + "a.kb"));
    QCOMPARE(m_manager->profilePath(id), folder() + "工作 1.kb");
    QCOMPARE(m_manager->profile(id).value("ProfileName").toString(), QStringLiteral("工作 1"));
    QCOMPARE(readBack("工作 1.kb"), m_manager->profile(id));

    m_manager->SelectCurrentProfile(id);
    // Edits and saves once more after the rename, to show that the manager writes to the new path
    // and doesn't bring the old file back.
    m_manager->UpdateKeyboardRGBValue("rgb-mode", 4);
    QVERIFY(m_manager->SaveCurrentProfile());
    QCOMPARE(readBack("工作 1.kb").value("KeyboardRGB").toObject().value("rgb-mode").toInt(), 4);
}

void tst_ProfileManager::renameOfCopyKeepsSourceFile()
{
    const int source = importNew("a.kb", parse(R"({"KeyboardRGB":{"rgb-mode":1}})"));
    const QByteArray sourceBytes = bytesOf(folder() + "a.kb");
    const int copy = m_manager->CopyProfile(source);

    // The copy has no file to move, so the rename writes one for it. Taking the source's file
    // instead would leave the first profile without its own.
    QCOMPARE(m_manager->RenameProfile(copy, "b"), ProfileManager::RenameResult::Renamed);
    QCOMPARE(bytesOf(folder() + "a.kb"), sourceBytes);
    QCOMPARE(m_manager->profilePath(source), folder() + "a.kb");
    QCOMPARE(m_manager->profilePath(copy), folder() + "b.kb");
    QCOMPARE(readBack("b.kb").value("ProfileName").toString(), QStringLiteral("b"));
}

void tst_ProfileManager::renameRefusals_data()
{
    using R = ProfileManager::RenameResult;
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<R>("result");

    // The test holds a.kb as id 1 and b.kb as id 2. The name is checked for form first in these
    // rows, then against files in the folder, whether a profile holds them or not.
    QTest::newRow("empty") << 1 << "" << R::InvalidName;
    QTest::newRow("blank") << 1 << "   " << R::InvalidName;
    QTest::newRow("up a folder") << 1 << "../x" << R::InvalidName;
    QTest::newRow("sub folder") << 1 << "x/y" << R::InvalidName;
    QTest::newRow("hidden") << 1 << ".x" << R::InvalidName;
    QTest::newRow("control char") << 1 << "x\ty" << R::InvalidName;
    QTest::newRow("reserved char") << 1 << "x?" << R::InvalidName;
    QTest::newRow("other profile's file") << 1 << "b" << R::NameTaken;
    QTest::newRow("file nobody holds") << 1 << "stray" << R::NameTaken;
    QTest::newRow("no such profile") << 9 << "z" << R::NoProfile;
}

void tst_ProfileManager::renameRefusals()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(ProfileManager::RenameResult, result);

    importNew("a.kb", parse(R"({"KeyboardRGB":{"rgb-mode":1}})"));
    importNew("b.kb", parse(R"({"KeyboardRGB":{"rgb-mode":2}})"));
    put("stray.kb", parse(R"({"KeyCustom":{}})"));
    const QDir dir(folder());
    // Takes a picture of the folder by name and content. Comparing it afterwards shows in one step
    // that a refused rename has not added, removed or altered a file.
    QMap<QString, QByteArray> files;
    for (const QString &file : dir.entryList(QDir::Files))
        files.insert(file, bytesOf(dir.filePath(file)));

    QCOMPARE(m_manager->RenameProfile(id, name), result);

    QMap<QString, QByteArray> after;
    for (const QString &file : dir.entryList(QDir::Files))
        after.insert(file, bytesOf(dir.filePath(file)));
    QCOMPARE(after, files);
    QCOMPARE(m_manager->profile(1).value("ProfileName").toString(), QStringLiteral("a"));
    QCOMPARE(m_manager->profilePath(1), folder() + "a.kb");
}

// --- writing ---------------------------------------------------------------------

void tst_ProfileManager::saveAsAndExport()
{
    // Nothing is selected yet, so there is no content to save, and the attempt must not leave an
    // empty file behind.
    QVERIFY(!m_manager->SaveCurrentProfileAs("empty.kb"));
    QVERIFY(!QFile::exists(folder() + "empty.kb"));

    const int id = importNew("a.kb", parse(R"({"KeyboardRGB":{"rgb-mode":1}})"));
    m_manager->SelectCurrentProfile(id);
    m_manager->UpdateKeyboardRGBValue("rgb-mode", 3);
    QVERIFY(!m_manager->SaveCurrentProfileAs("../up.kb"));
    QVERIFY(!QFile::exists(m_dir->filePath("up.kb")));
    QVERIFY(m_manager->SaveCurrentProfileAs("b.kb"));
    QCOMPARE(readBack("b.kb"), m_manager->currentProfile());
    QCOMPARE(m_manager->ProfileIdForFile("b.kb"), 0); // saved, not held

    QVERIFY(m_manager->ExportProposal(id).endsWith("/a.kb"));
    QTemporaryDir outside;
    const QString target = outside.filePath("shared.kb");
    QVERIFY(m_manager->ShareProfile(id, target));
    QJsonObject exported;
    QString error;
    QVERIFY(ProfileFile::read(target, exported, error));
    QCOMPARE(exported, m_manager->profile(id)); // the stored profile, not the edited copy
    // The id after the only held one has no profile, so there is nothing to export.
    QVERIFY(!m_manager->ShareProfile(id + 1, outside.filePath("none.kb")));
    QVERIFY(!m_manager->ShareProfile(id, QString()));
}

void tst_ProfileManager::failedWritesAreReported()
{
    const int id = importNew("a.kb", parse(R"({"KeyboardRGB":{"rgb-mode":1}})"));
    m_manager->SelectCurrentProfile(id);

    // A folder in place of the profile's file.
    QVERIFY(QFile::remove(folder() + "a.kb"));
    QVERIFY(QDir().mkdir(folder() + "a.kb"));
    QVERIFY(!m_manager->SaveCurrentProfile());
    // The failed save must not clear away what stands in its place.
    QVERIFY(QFileInfo(folder() + "a.kb").isDir());

    // A file in place of the profile folder.
    QVERIFY(QDir(folder()).removeRecursively());
    // With a plain file named like the profile folder, no path below it can be opened or created.
    // Saving under a new name, exporting and renaming each have to report this in their own
    // result.
    QFile blocker(m_dir->filePath("LocalProfile"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!m_manager->SaveCurrentProfileAs("b.kb"));
    QVERIFY(!m_manager->ShareProfile(id, m_dir->filePath("LocalProfile/c.kb")));
    QCOMPARE(m_manager->RenameProfile(id, "d"), ProfileManager::RenameResult::WriteFailed);
}

// --- threads and logging ---------------------------------------------------------

void tst_ProfileManager::guiThreadOnly_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<Edit>("call");
    QTest::newRow("select") << "SelectCurrentProfile"
                            << Edit([](ProfileManager &m) { m.SelectCurrentProfile(0); });
    // The arguments are not important here, as the row is about the calling thread. Reading
    // through currentProfile is covered as well as changing and saving.
    QTest::newRow("section update") << "UpdateKeyCustomKey"
                                    << Edit([](ProfileManager &m) { m.UpdateKeyCustomKey(0, 34, 51); });
    QTest::newRow("file") << "SaveCurrentProfile" << Edit([](ProfileManager &m) { m.SaveCurrentProfile(); });
    QTest::newRow("read") << "currentProfile" << Edit([](ProfileManager &m) { m.currentProfile(); });
}

void tst_ProfileManager::guiThreadOnly()
{
    QFETCH(QString, member);
    QFETCH(Edit, call);
    ProfileManager &manager = *m_manager;
    // The expected name is the qualified one, for example "ProfileManager::SelectCurrentProfile".
    // The manager itself was made by init on the test's own thread; the call is passed on
    // unexecuted so that the helper can run it.
    expectWrongThreadReport("ProfileManager::" + member, [&] { call(manager); });
}

void tst_ProfileManager::perBindingLineOffByDefault()
{
    m_manager->SelectCurrentProfile(importNew("p.kb", parse(R"({"AdvancedKey":{}})")));
    // Runs one binding update with the collecting handler in place and returns the lines that
    // mention it. The handler is process-wide, so it is installed for that single call and the
    // previous one is put back at once.
    const auto bindingLines = [this] {
        g_debugLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectDebugLines);
        m_manager->UpdateBoardAdvancedKey(QVariant::fromValue(ENDInfo{50, 9}));
        qInstallMessageHandler(previous);
        return g_debugLines.filter("UpdateBoardAdvancedKey");
    };
    // With no filter rule set, the update must stay silent.
    QCOMPARE(bindingLines(), QStringList());

    QLoggingCategory::setFilterRules(QStringLiteral("tandry.app.keys.debug=true"));
    // The lines are kept in a variable so that the filter rules can be reset before the
    // comparison. A failing QCOMPARE returns at once and would otherwise leave the category
    // switched on.
    const QStringList lines = bindingLines();
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(lines, QStringList{"tandry.app.keys: UpdateBoardAdvancedKey"});
}

TANDRY_TEST_GUILESS_MAIN(tst_ProfileManager)
#include "tst_profilemanager.moc"
