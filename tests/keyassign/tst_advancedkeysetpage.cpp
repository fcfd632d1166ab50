/*
 * Tests the page that lists advanced key bindings by driving it as the keyboard and the user
 * would, then comparing its rows, the signals it sends, the records it commits and the profile.
 * Each case builds a fresh sandbox, signal hub, profile manager, recording data model and page;
 * the hub carries requests in and results out, and the model stores the commits without a device.
 * Bindings arrive in two ways: announce() plays a report from the keyboard, while bindNew() opens
 * a set window and clicks OK. Rows and records are turned into short strings such as "A>D" and
 * "SOCD A>D D>A", so a whole sequence is checked in one comparison. Page and models share raw
 * pointers, so cleanup() takes the page down first.
 */
#include "AdvancedKeySetPageWgt.h"
#include "AdvancedPageTestKit.h"
#include "BindItemWgt.h"
#include "CustomKeySetPageWgt.h"
#include "DKSSetWindow.h"
#include "GlobalState.h"
#include "Hook.h"
#include "KB2KeyTables.h"
#include "KeyTestWgt.h"
#include "KeyboardAction.h"
#include "MTSetWindow.h"
#include "MacroSetWindow.h"
#include "MacroTableWgt.h"
#include "MacroTestKit.h"
#include "ProfileManager.h"
#include "RecordingModel.h"
#include "ResetEachCase.h"
#include "SetWindowTestKit.h"
#include "SignalObject.h"
#include "SwitchKeySetWindow.h"
#include "TestKeyIds.h"
#include "TestWaits.h"
#include "ToastTypes.h"

#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

uint16_t valueOf(int keyId) { return kb2DefaultKeyValueMap().value(keyId); }

// Finds the name behind a record's key index by walking the default key values in key id order and
// taking the first whose code maps to that index. An index with no match comes back as its number,
// so a wrong record is still readable in a failure.
QString nameOfIndex(int index)
{
    const QMap<int, uint16_t> &values = kb2DefaultKeyValueMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (kb2_code_to_index(it.value()) == index)
            return getKeyName(it.key());
    }
    return QString::number(index);
}

template<typename Pairs>
QString describePairs(const char *kind, const Pairs &r)
{
    QStringList parts{QString::fromLatin1(kind)};
    for (size_t i = 0; i < size_t(Pairs::kEntries); ++i) {
        // An entry whose key is 0xFF is unused and left out. A record holding A with partner D and
        // D with partner A reads "SOCD A>D D>A"; one with no used entry is just "SOCD".
        if (r.key[i] != 0xFF)
            parts << nameOfIndex(r.key[i]) + QLatin1Char('>') + nameOfIndex(r.pairKey[i]);
    }
    return parts.join(QLatin1Char(' '));
}

// One committed record in a line: "SOCD A>D D>A", "mode A=0", "MT A" ...
QString describe(const QVariant &record)
{
    // The record type is matched at run time through its meta type id. A type without a branch
    // here gives its type name, so an unexpected record still shows up in a comparison instead of
    // vanishing.
    const int type = record.userType();
    if (type == qMetaTypeId<STU_BoardFromKey>()) {
        QStringList parts;
        for (const Entry &e : keyEntries(record)) {
            // Fill entries are skipped, and so are parameters other than the key mode. A key
            // record without a mode entry therefore gives an empty string, which the reset test
            // logs as "record keys".
            if (e != kFill && std::get<1>(e) == KB2ParamKeyMode)
                parts << QStringLiteral("mode %1=%2").arg(nameOfIndex(std::get<0>(e))).arg(std::get<2>(e));
        }
        return parts.join(QLatin1Char(' '));
    }
    if (type == qMetaTypeId<STU_BoardFromSOCD>())
        return describePairs("SOCD", record.value<STU_BoardFromSOCD>());
    if (type == qMetaTypeId<STU_BoardFromRS>())
        return describePairs("RS", record.value<STU_BoardFromRS>());
    if (type == qMetaTypeId<STU_BoardFromEND>())
        return describePairs("END", record.value<STU_BoardFromEND>());
    if (type == qMetaTypeId<STU_BoardFromTDKS>())
        return QStringLiteral("DKS ") + nameOfIndex(record.value<STU_BoardFromTDKS>().key[0]);
    if (type == qMetaTypeId<STU_BoardFromDDKS>())
        return QStringLiteral("MPT ") + nameOfIndex(record.value<STU_BoardFromDDKS>().key[0]);
    if (type == qMetaTypeId<STU_BoardFromMT>())
        return QStringLiteral("MT ") + nameOfIndex(record.value<STU_BoardFromMT>().key[0]);
    if (type == qMetaTypeId<STU_BoardFromTGL>())
        return QStringLiteral("TGL ") + nameOfIndex(record.value<STU_BoardFromTGL>().key[0]);
    if (type == qMetaTypeId<STU_BoardFromMACRO>())
        return QStringLiteral("MACRO steps=%1").arg(record.value<STU_BoardFromMACRO>().count);
    return QString::fromLatin1(record.typeName());
}

// A data model that also tells the test when a record is committed.
class DeviceLog : public RecordingModel
{
public:
    std::function<void(const QVariant &)> onCommit;

    void commitBoardData(const QVariant &record, KB2ChangeId change) override
    {
        RecordingModel::commitBoardData(record, change);
        // The base class has stored the record by now, so a callback that looks at commits already
        // finds it there.
        if (onCommit)
            onCommit(record);
    }

    QStringList described() const
    {
        QStringList out;
        for (const QVariant &record : commits)
            out << describe(record);
        return out;
    }
};

// Fills the SOCD and the RS part alike, so one helper serves both; bindType decides which of the
// two is meant.
KeyInfo pairRecord(int key, int partner, BindKeyType type)
{
    KeyInfo info = keyAt(key, key);
    info.bindType = type;
    info.socdInfo = {key, partner};
    info.rsInfo = {key, partner};
    return info;
}

// bindType is not set to BindEND here. announce() passes the type separately; a caller that later
// reads the type from the record has to set it itself, and the same holds for macroRecord().
KeyInfo endRecord(int key, int releaseKey)
{
    KeyInfo info = keyAt(key, key);
    info.endInfo = {key, releaseKey};
    return info;
}

KeyInfo macroRecord(int key, const QString &name)
{
    KeyInfo info = keyAt(key, key);
    info.macroInfo.key = key;
    info.macroInfo.macroName = name;
    return info;
}

// Adds a partner for SOCD and RS alone. A pair row reads "A>D", while an END row on W reads "W"
// even though it has a release key.
QString rowText(const BindItemWgt *row)
{
    const KeyInfo &info = row->keyInfo();
    QString text = getKeyName(info.firstType);
    if (info.bindType == BindSOCD || info.bindType == BindRS) {
        const int partner = info.bindType == BindRS ? info.rsInfo.switchType : info.socdInfo.switchType;
        text += QLatin1Char('>') + getKeyName(partner);
    }
    return text;
}

} // namespace

// Needed before KeyInfo can be a QTest data column or be fetched, and it has to stand outside the
// anonymous namespace.
Q_DECLARE_METATYPE(KeyInfo)

class tst_AdvancedKeySetPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsShowTheirBinding_data();
    void rowsShowTheirBinding();
    void longMacroNameElidedInTheMiddle();
    void announcedBindingsMakeRows();
    void newBindingCommitsInOrder_data();
    void newBindingCommitsInOrder();
    void cancelChangesNothing();
    void pairMakesTwoRowsAndGoesWhole_data();
    void pairMakesTwoRowsAndGoesWhole();
    void partnerChange_data();
    void partnerChange();
    void editEndsOnTheKeyboardsAnswer_data();
    void editEndsOnTheKeyboardsAnswer();
    void travelWindowsWaitForTheTravelSteps_data();
    void travelWindowsWaitForTheTravelSteps();
    void deletedRowTakesItsSetWindow_data();
    void deletedRowTakesItsSetWindow();
    void oneRowPairDelete_data();
    void oneRowPairDelete();
    void boundKeyRefused_data();
    void boundKeyRefused();
    void sixteenMacroRows();
    void fourMacroSlotsOnTheKeyboard();
    void hundredRows();
    void countFollowsEveryPath();
    void unknownBindingsAfterRefresh();
    void setWindowsAreFreed();
    void clearAllClearsEveryKeyButNotTheProfile();
    void resetOrderWithTheCustomKeyPage();
    void silentRemovalsSendNothing();
    void languageChange();
    void keyTestShowsHeldKeys();
    void keyTestTakesTheKeysOfItsWindow();

private:
    QString macroCountText() const;
    // Reads the current profile anew on each call and gives an empty object when it has no such
    // section. Its entries are named by key id as text, with "51" for A.
    QJsonObject advancedSection() const
    {
        return m_profiles->currentProfile().value(QStringLiteral("AdvancedKey")).toObject();
    }
    QStringList rowTexts() const;
    // Plays a binding reported by the keyboard. It makes a row and raises sigBindFinished, but
    // commits nothing and leaves the profile alone, so a test that needs a profile entry must add
    // it itself.
    void announce(const KeyInfo &info, BindKeyType type) { emit m_hub->sigDeviceAdvanceBind(info, type); }
    // Opens the set window for a free key, fills what OK needs and clicks it.
    OkResult bindNew(int key, BindKeyType type, int partner = KeyNone);
    OkResult modifyRow(int row, int partner);
    // Text of the page's own message box, closed afterwards; empty when none.
    QString takePageMessage();
    void clickDelete(int row);

    // Declared in the order of creation, so even without cleanup() the page would be destroyed
    // before the objects it points to, and the sandbox last.
    std::unique_ptr<MacroSandbox> m_box;
    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<ProfileManager> m_profiles;
    std::unique_ptr<DeviceLog> m_device;
    std::unique_ptr<AdvancedKeySetPageWgt> m_page;
    // Key ids from sigBindFinished and sigDeleteKeyBind in the order they were raised, so a test
    // can check order as well as content. m_log is filled by the tests that compare signals with
    // commits.
    QList<int> m_finished;
    QList<int> m_deleted;
    QStringList m_log;
};

void tst_AdvancedKeySetPage::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    initKeyNameMap();
}

void tst_AdvancedKeySetPage::init()
{
    m_box = std::make_unique<MacroSandbox>();
    // The one macro file in the sandbox. Its two steps are where the expected "MACRO steps=2"
    // comes from.
    QVERIFY(m_box->putMacro("m1", "A,DOWN,5;A,UP,10"));
    useTypicalTravel();
    m_hub = std::make_unique<SignalObject>();
    m_profiles = std::make_unique<ProfileManager>();
    m_device = std::make_unique<DeviceLog>();
    m_page = std::make_unique<AdvancedKeySetPageWgt>(nullptr, KeyboardAction::instance(), m_profiles.get(),
                                                     m_hub.get(), m_device.get());
    // One test object runs all cases, so these lists must be emptied. The connections below need
    // no such care: they belong to a hub made for this case and end with it.
    m_finished.clear();
    m_deleted.clear();
    m_log.clear();
    connect(m_hub.get(), &SignalObject::sigBindFinished, this,
            [this](const KeyInfo &info) { m_finished << info.firstType; });
    connect(m_hub.get(), &SignalObject::sigDeleteKeyBind, this,
            [this](const KeyInfo &info) { m_deleted << info.firstType; });
}

void tst_AdvancedKeySetPage::cleanup()
{
    // The page holds plain pointers to the hub, the profiles and the device, so it has to go
    // before them.
    m_page.reset();
    // Objects the page passed to deleteLater() are destroyed here, while the models they may still
    // use exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_device.reset();
    m_profiles.reset();
    m_hub.reset();
    m_box.reset();
}

QString tst_AdvancedKeySetPage::macroCountText() const
{
    // The label is found by the "/16" in its text, not by its wording, so the search also works
    // after a change of language. The first match wins.
    for (QLabel *label : m_page->findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("/16")))
            return label->text();
    }
    return QString();
}

QStringList tst_AdvancedKeySetPage::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_page->rowCount(); ++i)
        texts << rowText(m_page->rowAt(i));
    return texts;
}

OkResult tst_AdvancedKeySetPage::bindNew(int key, BindKeyType type, int partner)
{
    // The set window has to be open when this emit returns, because the next line takes it at
    // once. For DKS and MPT this holds only while the travel precision counts as read.
    emit m_hub->sigAddAdvanceBind(keyAt(key, key), type);
    return fillAndCommit(m_page->currentSetWindow(), partner);
}

OkResult tst_AdvancedKeySetPage::modifyRow(int row, int partner)
{
    m_page->rowAt(row)->click();
    // Only a window with a partner key can be changed this way. For any other window a default
    // result goes back, and the caller's comparison decides.
    auto *window = qobject_cast<SwitchKeySetWindow *>(m_page->currentSetWindow());
    if (!window)
        return {};
    window->switchBtn->setKeyType(partner);
    return clickOk(*window);
}

QString tst_AdvancedKeySetPage::takePageMessage()
{
    auto *box = m_page->findChild<QMessageBox *>();
    if (!box)
        return QString();
    const QString text = box->windowTitle() + QLatin1Char('|') + box->text();
    // Deleted on the spot and not by deleteLater(), so the next call cannot find the same box and
    // take it for a new message.
    delete box;
    return text;
}

void tst_AdvancedKeySetPage::clickDelete(int row)
{
    BindItemWgt *item = m_page->rowAt(row);
    // The delete button is the row's only tool button.
    item->findChild<QToolButton *>()->click();
}

// --- rows ---------------------------------------------------------------------------

void tst_AdvancedKeySetPage::rowsShowTheirBinding_data()
{
    QTest::addColumn<KeyInfo>("info");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QStringList>("labels"); // shown bound-key labels, in order

    KeyInfo dks = keyAt(kW, kW);
    // bindType selects the part of the record the row shows; the other parts keep their defaults.
    dks.bindType = BindDKS;
    // A slot of -1 is unbound but keeps its place: the row is expected to show "A", an empty
    // label, "D" and another empty label.
    dks.dksInfo.bindKey = {kA, -1, kD, -1};
    QTest::newRow("DKS, two of four") << dks << "DKS" << QStringList{"A", "", "D", ""};
    KeyInfo mpt = keyAt(kW, kW);
    mpt.bindType = BindMPT;
    mpt.mptInfo.bindKey = {kA, kS, kD};
    QTest::newRow("MPT") << mpt << "MPT" << QStringList{"A", "S", "D"};
    KeyInfo mt = keyAt(kA, kQ); // A carries Q on its layer
    mt.bindType = BindMT;
    // The row lists the press key before the click key, so id 63 gives "L-Shift" first and "A"
    // second.
    mt.mtInfo.pressType = 63;
    mt.mtInfo.clickType = kA;
    QTest::newRow("MT, remapped key") << mt << "MT" << QStringList{"L-Shift", "A"};
    KeyInfo rs = pairRecord(kA, kD, BindRS);
    QTest::newRow("RS") << rs << "RS" << QStringList{"D"};
    KeyInfo macro = macroRecord(kA, QStringLiteral("m1"));
    macro.bindType = BindMACRO;
    QTest::newRow("MACRO") << macro << "MACRO" << QStringList{"m1"};
    KeyInfo recorded = macroRecord(kA, QStringLiteral("20240305140709"));
    recorded.bindType = BindMACRO;
    QTest::newRow("MACRO, recorded name") << recorded << "MACRO" << QStringList{"20240305140709"};
}

void tst_AdvancedKeySetPage::rowsShowTheirBinding()
{
    QFETCH(KeyInfo, info);
    QFETCH(QString, badge);
    QFETCH(QStringList, labels);
    BindItemWgt row;
    row.initUI();
    // Shown again and again, as the page's showEvent does.
    for (int i = 0; i < 3; ++i)
        row.setKeyInfo(info);
    // The row must be shown before the checks, since isVisible() is false for children of a hidden
    // widget.
    row.show();

    // Relies on the order in which the row creates its labels: the key first, the badge second,
    // then the bound keys. A label added ahead of these would shift the checks below.
    QList<QLabel *> all = row.findChildren<QLabel *>();
    QLabel *key = all.takeFirst();
    // The row is titled with the key's present function, not its place: A carrying Q is titled
    // "Q".
    QCOMPARE(key->text(), getKeyName(info.keyType));
    QLabel *type = all.takeFirst();
    QCOMPARE(type->text(), badge);
    // The object name ends in the badge text, so DKS gives "BindItemTypeLabelDKS". Three calls of
    // setKeyInfo() must not append to it or leave extra labels visible.
    QCOMPARE(type->objectName(), QStringLiteral("BindItemTypeLabel") + badge);
    QStringList shown;
    for (QLabel *label : all) {
        if (label->isVisible())
            shown << label->text();
    }
    QCOMPARE(shown, labels);
    // Each text whole inside its frame or badge.
    for (QLabel *label : row.findChildren<QLabel *>()) {
        if (label->isVisible())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(label->text()));
    }
}

// A macro name too long for its row shows both of its ends, and all of it
// under the pointer.
void tst_AdvancedKeySetPage::longMacroNameElidedInTheMiddle()
{
    const QString name = QStringLiteral("burst-fire-with-crouch-20240305140709");
    KeyInfo info = macroRecord(kA, name);
    info.bindType = BindMACRO;
    BindItemWgt row;
    row.initUI();
    row.setKeyInfo(info);
    row.show();
    QLabel *label = nullptr;
    // The elided text differs from the name, so the label is recognised by its tooltip, which
    // holds the whole name.
    for (QLabel *l : row.findChildren<QLabel *>()) {
        if (l->isVisible() && l->toolTip() == name)
            label = l;
    }
    QVERIFY(label);
    QVERIFY(label->text().startsWith(QStringLiteral("burst")));
    QVERIFY(label->text().endsWith(QStringLiteral("140709")));
    // U+2026 is the ellipsis as a single character; three separate dots would not pass.
    QVERIFY(label->text().contains(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
}

void tst_AdvancedKeySetPage::announcedBindingsMakeRows()
{
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 0/16"));
    // The count follows MACRO rows, not all rows: after this row and the TGL row below there are
    // two rows and the text says 1/16.
    announce(macroRecord(kW, QStringLiteral("m1")), BindMACRO);
    KeyInfo tgl = keyAt(kA, kA);
    tgl.tglInfo.switchType = kD;
    announce(tgl, BindTGL);
    QCOMPARE(m_page->rowCount(), 2);
    QCOMPARE(m_page->rowAt(0)->keyInfo().bindType, int(BindMACRO));
    QCOMPARE(m_page->rowAt(1)->bindKeys(), (QList<int>{kD}));
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 1/16"));
    QCOMPARE(m_finished, (QList<int>{kW, kA}));

    // A key with a row keeps it and re-announces the row's own binding.
    KeyInfo other;
    connect(m_hub.get(), &SignalObject::sigBindFinished, this,
            [&other](const KeyInfo &info) { other = info; });
    announce(keyAt(kA, kA), BindDKS);
    QCOMPARE(m_page->rowCount(), 2);
    QCOMPARE(other.bindType, int(BindTGL));
    QVERIFY(!g_bindItemListFull);
    // An announced binding is already on the keyboard, so sending it back or writing it to the
    // profile would be a change nobody asked for.
    QVERIFY(m_device->commits.isEmpty());
    QVERIFY(advancedSection().isEmpty());
}

// --- commits --------------------------------------------------------------------------

void tst_AdvancedKeySetPage::newBindingCommitsInOrder_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("bindItem");
    QTest::addColumn<QString>("firstRecord");
    // The name kept in the profile is not always the badge: DKS is stored as "TDKS".
    QTest::newRow("DKS") << int(BindDKS) << "TDKS"
                         << "DKS A";
    QTest::newRow("MPT") << int(BindMPT) << "MPT"
                         << "MPT A";
    QTest::newRow("MT") << int(BindMT) << "MT"
                        << "MT A";
    QTest::newRow("TGL") << int(BindTGL) << "TGL"
                         << "TGL A";
    // END takes a second key, so the partner D given by the test appears in its record.
    QTest::newRow("END") << int(BindEND) << "END"
                         << "END A>D";
    QTest::newRow("MACRO") << int(BindMACRO) << "MACRO"
                           << "MACRO steps=2";
}

void tst_AdvancedKeySetPage::newBindingCommitsInOrder()
{
    QFETCH(int, type);
    QFETCH(QString, bindItem);
    QFETCH(QString, firstRecord);
    // Evaluated inside the callbacks below, so each log line holds the state of the profile at
    // that moment and not at the end.
    auto profileHasA = [this] { return advancedSection().contains(QStringLiteral("51")) ? 1 : 0; };
    connect(m_hub.get(), &SignalObject::sigBindFinished, this, [&](const KeyInfo &info) {
        m_log << QStringLiteral("signal %1 rows=%2 records=%3 profile=%4")
                     .arg(getKeyName(info.firstType))
                     .arg(m_page->rowCount())
                     .arg(m_device->commits.size())
                     .arg(profileHasA());
    });
    m_device->onCommit = [&](const QVariant &record) {
        m_log << QStringLiteral("%1 profile=%2").arg(describe(record)).arg(profileHasA());
    };

    const OkResult ok = bindNew(kA, BindKeyType(type), kD);
    QCOMPARE(ok.commits, 1);
    QVERIFY2(ok.message.isEmpty(), qPrintable(ok.message));
    QVERIFY(m_log.size() >= 2);
    // The signal comes first: the row is there, but nothing has been committed and the profile has
    // no entry.
    QCOMPARE(m_log.at(0), QStringLiteral("signal A rows=1 records=0 profile=0"));
    QCOMPARE(m_log.at(1), firstRecord + QStringLiteral(" profile=0"));
    // Every record after the signal must still see the old profile. The profile is written last,
    // which the check of its keys below confirms.
    for (const QString &line : m_log.mid(1))
        QVERIFY2(line.endsWith(QLatin1String("profile=0")), qPrintable(line));
    QCOMPARE(advancedSection().keys(), QStringList{"51"});
    QCOMPARE(advancedSection().value("51").toObject().value("bindItem").toString(), bindItem);
    QCOMPARE(m_page->rowAt(0)->keyInfo().bindType, type);
}

void tst_AdvancedKeySetPage::cancelChangesNothing()
{
    // END opens its window at once, without waiting for anything from the keyboard. The checks
    // after Cancel cover the four places a binding could leave a trace: rows, signals, commits and
    // profile.
    emit m_hub->sigAddAdvanceBind(keyAt(kA, kA), BindEND);
    AdvanceKeySetWindow *window = m_page->currentSetWindow();
    QVERIFY(window && window->isVisible());
    QTest::mouseClick(window->headerCancelBtn, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(m_page->rowCount(), 0);
    QVERIFY(m_finished.isEmpty());
    QVERIFY(m_device->commits.isEmpty());
    QVERIFY(advancedSection().isEmpty());
}

void tst_AdvancedKeySetPage::pairMakesTwoRowsAndGoesWhole_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("deletedRow");
    QTest::newRow("SOCD, own row") << int(BindSOCD) << 0;
    QTest::newRow("SOCD, partner row") << int(BindSOCD) << 1;
    QTest::newRow("RS, own row") << int(BindRS) << 0;
    QTest::newRow("RS, partner row") << int(BindRS) << 1;
}

void tst_AdvancedKeySetPage::pairMakesTwoRowsAndGoesWhole()
{
    QFETCH(int, type);
    QFETCH(int, deletedRow);
    const QString kind = type == BindRS ? QStringLiteral("RS") : QStringLiteral("SOCD");
    // An unrelated END row at index 0 puts the pair's rows at 1 and 2, and shows that deleting the
    // pair leaves other rows alone.
    announce(endRecord(kW, kS), BindEND);

    QCOMPARE(bindNew(kA, BindKeyType(type), kD).commits, 1);
    QCOMPARE(rowTexts(), (QStringList{"W", "A>D", "D>A"}));
    // The pair adds two rows but raises one signal, for the key it was bound on. W comes from the
    // announcement above.
    QCOMPARE(m_finished, (QList<int>{kW, kA}));
    QCOMPARE(m_device->described(), QStringList{kind + " A>D D>A"});
    // The profile stores the pair once, under the key it was bound on, with the partner as
    // switchType. There is no second entry for D.
    QCOMPARE(advancedSection().keys(), QStringList{"51"});
    QCOMPARE(advancedSection().value("51").toObject().value("bindItem").toString(), kind);
    QCOMPARE(advancedSection().value("51").toObject().value("switchType").toInt(), kD);

    m_device->commits.clear();
    QPointer<BindItemWgt> row = m_page->rowAt(1 + deletedRow);
    clickDelete(1 + deletedRow);
    QCOMPARE(rowTexts(), QStringList{"W"});
    const bool own = deletedRow == 0;
    // The order follows the row that was clicked: deleting D's row clears D first and then A, and
    // the records sent follow the same order.
    QCOMPARE(m_deleted, own ? (QList<int>{kA, kD}) : (QList<int>{kD, kA}));
    QCOMPARE(m_device->described(),
             own ? (QStringList{"mode A=0", "mode D=0"}) : (QStringList{"mode D=0", "mode A=0"}));
    QVERIFY(advancedSection().isEmpty());
    // The click comes from a button inside the row, so the row cannot be destroyed during it. It
    // is freed by a deferred delete, which this line carries out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(row.isNull());
}

void tst_AdvancedKeySetPage::partnerChange_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("twoRows");
    QTest::addColumn<int>("newPartner");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QList<int>>("deleted");

    // The old partner D is released before the new pair is sent. In the other order the keyboard
    // would for a moment hold a binding for D that no row shows.
    QTest::newRow("SOCD, D to F") << int(BindSOCD) << true << kF << QStringList{"A>F", "F>A"}
                                  << QStringList{"mode D=0", "SOCD A>F F>A"} << QList<int>{kD};
    QTest::newRow("RS, D to F") << int(BindRS) << true << kF << QStringList{"A>F", "F>A"}
                                << QStringList{"mode D=0", "RS A>F F>A"} << QList<int>{kD};
    QTest::newRow("SOCD from a profile, D to F") << int(BindSOCD) << false << kF << QStringList{"A>F", "F>A"}
                                                 << QStringList{"mode D=0", "SOCD A>F F>A"} << QList<int>{kD};
    // With the partner unchanged the pair is sent again, and D must get neither a clearing record
    // nor a delete signal.
    QTest::newRow("SOCD, D kept") << int(BindSOCD) << true << kD << QStringList{"A>D", "D>A"}
                                  << QStringList{"SOCD A>D D>A"} << QList<int>{};
}

void tst_AdvancedKeySetPage::partnerChange()
{
    QFETCH(int, type);
    QFETCH(bool, twoRows);
    QFETCH(int, newPartner);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, records);
    QFETCH(QList<int>, deleted);
    // The two ways in differ in rows: binding by hand gives A>D and D>A, an announcement gives A>D
    // alone. The change must end with two rows in both cases.
    if (twoRows) {
        QCOMPARE(bindNew(kA, BindKeyType(type), kD).commits, 1);
    } else {
        // A profile names only the key the pair was bound on.
        announce(pairRecord(kA, kD, BindKeyType(type)), BindKeyType(type));
        // An announcement does not write the profile, so the entry that the change has to update
        // is put there by hand.
        m_profiles->UpdateBoardAdvancedKey(QVariant::fromValue(SOCDInfo{kA, kD}));
    }
    m_device->commits.clear();
    m_finished.clear();

    QCOMPARE(modifyRow(0, newPartner).commits, 1);
    QCOMPARE(rowTexts(), rows);
    QCOMPARE(m_device->described(), records);
    QCOMPARE(m_deleted, deleted);
    QCOMPARE(m_finished, QList<int>{kA});
    QCOMPARE(advancedSection().keys(), QStringList{"51"});
    QCOMPARE(advancedSection().value("51").toObject().value("switchType").toInt(), newPartner);
}

void tst_AdvancedKeySetPage::editEndsOnTheKeyboardsAnswer_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("outcome");
    // rowsAfter is what the list shows right after the edit, before any answer. rowsBefore is what
    // it has to return to when the keyboard does not take the edit.
    QTest::addColumn<QStringList>("rowsBefore");
    QTest::addColumn<QStringList>("rowsAfter");
    const struct {
        const char *edit;
        QStringList before;
        QStringList after;
    } edits[] = {
        {"new END", {}, {"A"}},
        {"new SOCD", {}, {"A>D", "D>A"}},
        {"SOCD partner D to F", {"A>D", "D>A"}, {"A>F", "F>A"}},
        {"delete END", {"A"}, {}},
        {"delete SOCD", {"A>D", "D>A"}, {}},
    };
    for (const auto &e : edits) {
        // Each of the five edits meets each of the three outcomes, which makes fifteen cases.
        for (int outcome : {int(KB2ChangeResult::Acknowledged), int(KB2ChangeResult::Refused),
                            int(KB2ChangeResult::NoReply)}) {
            QTest::addRow("%s, %s", e.edit,
                          outcome == KB2ChangeResult::Acknowledged ? "taken"
                          : outcome == KB2ChangeResult::Refused    ? "refused"
                                                                   : "unanswered")
                << QString::fromLatin1(e.edit) << outcome << e.before << e.after;
        }
    }
}

// A binding made, changed or deleted stays so only when the keyboard takes
// it; else the list, the key and the profile show the keyboard's binding
// again and the user is told once.
void tst_AdvancedKeySetPage::editEndsOnTheKeyboardsAnswer()
{
    QFETCH(QString, edit);
    QFETCH(int, outcome);
    QFETCH(QStringList, rowsBefore);
    QFETCH(QStringList, rowsAfter);
    const bool socd = edit.contains(QLatin1String("SOCD"));
    // A change or a delete needs a binding that the keyboard has already acknowledged; otherwise a
    // refused edit would have no settled state to go back to.
    if (!edit.startsWith(QLatin1String("new"))) {
        QCOMPARE(bindNew(kA, socd ? BindSOCD : BindEND, socd ? kD : kS).commits, 1);
        m_device->answerCommits();
        QCoreApplication::processEvents();
    }
    QCOMPARE(rowTexts(), rowsBefore);
    const QJsonObject profileBefore = advancedSection();
    m_finished.clear();
    m_deleted.clear();
    QSignalSpy toast(m_hub.get(), &SignalObject::sigShowToastTip);

    if (edit.startsWith(QLatin1String("new")))
        QCOMPARE(bindNew(kA, socd ? BindSOCD : BindEND, socd ? kD : kS).commits, 1);
    else if (edit.startsWith(QLatin1String("delete")))
        clickDelete(0);
    else
        QCOMPARE(modifyRow(0, kF).commits, 1);
    // The page shows the edit at once and does not wait for the keyboard, so the rows have changed
    // before an answer is given.
    QCOMPARE(rowTexts(), rowsAfter);
    const QJsonObject profileAfter = advancedSection();

    m_device->answerCommits(KB2ChangeResult::Outcome(outcome));
    if (outcome == KB2ChangeResult::Acknowledged) {
        // Lets queued work run, so that a late toast or a late rollback would be caught by the
        // checks that follow.
        QCoreApplication::processEvents();
        QCOMPARE(toast.size(), 0);
        QCOMPARE(rowTexts(), rowsAfter);
        QCOMPARE(advancedSection(), profileAfter);
        return;
    }
    // The rollback may need the event loop, so the toast is waited for. The rows and the profile
    // are compared after it has come.
    QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, kWaitMs);
    QCOMPARE(toast.last().at(0).value<ToastType>(), ToastType::Warning);
    QCOMPARE(rowTexts(), rowsBefore);
    QCOMPARE(advancedSection(), profileBefore);
    // The key shows the keyboard's binding again.
    if (rowsBefore.isEmpty())
        QVERIFY(m_deleted.contains(kA));
    else
        QVERIFY(m_finished.contains(kA));
    // One more round of events, so that a second toast for the same failure would be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(toast.size(), 1);
}

void tst_AdvancedKeySetPage::travelWindowsWaitForTheTravelSteps_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("read");
    QTest::newRow("DKS, steps read") << int(BindDKS) << true;
    QTest::newRow("DKS, read lost") << int(BindDKS) << false;
    QTest::newRow("MPT, steps read") << int(BindMPT) << true;
    QTest::newRow("MPT, read lost") << int(BindMPT) << false;
}

// The DKS and MPT windows show travels on the keyboard's steps: with the
// precision unread they open only once it is read; when that fails nothing
// opens, nothing is sent, and the user is told why.
void tst_AdvancedKeySetPage::travelWindowsWaitForTheTravelSteps()
{
    QFETCH(int, type);
    QFETCH(bool, read);
    // Makes the travel precision unread, which is the state in which the page has to ask for it
    // first.
    m_device->forgetReadRecords();
    QSignalSpy toast(m_hub.get(), &SignalObject::sigShowToastTip);

    emit m_hub->sigAddAdvanceBind(keyAt(kA, kA), BindKeyType(type));
    QVERIFY(!m_page->currentSetWindow());
    // Exactly one read is sent, and it is the precision query; a repeated or additional read would
    // fail here.
    QCOMPARE(m_device->reads, QList<int>{KB2ReqQueryPrecision});
    // Marked as read before the request settles, because the settling is what makes the page go on
    // and by then the precision has to be available.
    if (read)
        m_device->markRecordRead(KB2ReqQueryPrecision);
    m_device->settleRequest(KB2ReqQueryPrecision, false, 0,
                            read ? KB2ChangeResult::Acknowledged : KB2ChangeResult::NoReply);
    if (read) {
        QTRY_VERIFY_WITH_TIMEOUT(m_page->currentSetWindow(), kWaitMs);
        QCOMPARE(toast.size(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, kWaitMs);
    // The third argument of the toast signal is the text. It says that the travel precision could
    // not be read and the settings were not sent.
    QCOMPARE(toast.last().at(2).toString(), QStringLiteral("无法读取键盘的行程精度，设置未发送。"));
    QVERIFY(!m_page->currentSetWindow());
    QVERIFY(m_device->commits.isEmpty());
}

void tst_AdvancedKeySetPage::deletedRowTakesItsSetWindow_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("deletedRow");
    QTest::newRow("END, its own row") << int(BindEND) << 0;
    QTest::newRow("SOCD, the partner's row") << int(BindSOCD) << 1;
}

// A row's set window open, the row deleted, then OK in that window: the
// window went with its row, so the list, the keyboard and the profile
// still agree that the key is free.
void tst_AdvancedKeySetPage::deletedRowTakesItsSetWindow()
{
    QFETCH(int, type);
    QFETCH(int, deletedRow);
    if (type == BindEND)
        announce(endRecord(kA, kD), BindEND);
    else
        QCOMPARE(bindNew(kA, BindSOCD, kD).commits, 1);
    // The clicks below are sent as mouse events to real windows, so the page must be on screen
    // first.
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), kWaitMs));
    m_device->commits.clear();

    QTest::mouseClick(m_page->rowAt(0), Qt::LeftButton);
    QPointer<AdvanceKeySetWindow> window = m_page->currentSetWindow();
    QVERIFY(window && window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window.data(), kWaitMs));
    // For SOCD this is D's row while the open window belongs to A's. Deleting either row removes
    // the pair, so the window has to go in both cases.
    QTest::mouseClick(m_page->rowAt(deletedRow)->findChild<QToolButton *>(), Qt::LeftButton);
    // If the window had stayed open, its OK would bind the key again, and the checks below would
    // find a row, an END or SOCD record, or a profile entry.
    if (window && window->isVisible())
        QTest::mouseClick(window->headerOkBtn, Qt::LeftButton);

    QVERIFY(!window || !window->isVisible());
    QCOMPARE(m_page->rowCount(), 0);
    // "mode" records are the ones that clear a key. A record such as "END A>D" here would mean the
    // deleted binding was sent again.
    for (const QString &record : m_device->described())
        QVERIFY2(record.startsWith(QLatin1String("mode ")), qPrintable(record));
    QVERIFY(advancedSection().isEmpty());
}

void tst_AdvancedKeySetPage::oneRowPairDelete_data()
{
    QTest::addColumn<QList<KeyInfo>>("others"); // rows besides A>D
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QStringList>("rowsLeft");

    // The partner has no row of its own, yet it is part of the pair on the keyboard, so it is
    // cleared along with A.
    QTest::newRow("partner free") << QList<KeyInfo>{} << QStringList{"mode A=0", "mode D=0"}
                                  << QList<int>{kA, kD} << QStringList{};
    KeyInfo dEnd = endRecord(kD, kW);
    dEnd.bindType = BindEND;
    // Here and in the two cases below D belongs to something else as well: its own END, its own
    // pair D>F, or the pair S>D. Clearing D would break that binding, so A alone is cleared.
    QTest::newRow("partner has its own binding")
        << QList<KeyInfo>{dEnd} << QStringList{"mode A=0"} << QList<int>{kA} << QStringList{"D"};
    QTest::newRow("partner row points elsewhere")
        << QList<KeyInfo>{pairRecord(kD, kF, BindSOCD)} << QStringList{"mode A=0"} << QList<int>{kA}
        << QStringList{"D>F"};
    QTest::newRow("another pair holds the partner")
        << QList<KeyInfo>{pairRecord(kS, kD, BindSOCD)} << QStringList{"mode A=0"} << QList<int>{kA}
        << QStringList{"S>D"};
}

void tst_AdvancedKeySetPage::oneRowPairDelete()
{
    QFETCH(QList<KeyInfo>, others);
    QFETCH(QStringList, records);
    QFETCH(QList<int>, deleted);
    QFETCH(QStringList, rowsLeft);
    announce(pairRecord(kA, kD, BindSOCD), BindSOCD);
    m_profiles->UpdateBoardAdvancedKey(QVariant::fromValue(SOCDInfo{kA, kD}));
    for (const KeyInfo &other : others)
        announce(other, BindKeyType(other.bindType));

    // Row 0 is A>D because it was announced before the others.
    clickDelete(0);
    QCOMPARE(m_device->described(), records);
    QCOMPARE(m_deleted, deleted);
    QCOMPARE(rowTexts(), rowsLeft);
    QVERIFY(advancedSection().isEmpty());
}

void tst_AdvancedKeySetPage::boundKeyRefused_data()
{
    QTest::addColumn<QList<KeyInfo>>("rows");
    QTest::addColumn<int>("key"); // the key bound, or the row changed when negative
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("partner");
    QTest::addColumn<QString>("message");

    KeyInfo dEnd = endRecord(kD, kW);
    dEnd.bindType = BindEND;
    const QString dBound = QStringLiteral("按键 D 已绑定高级键，请先删除它的绑定。");
    QTest::newRow("new SOCD, partner has a row")
        << QList<KeyInfo>{dEnd} << kA << int(BindSOCD) << kD << dBound;
    QTest::newRow("new RS, partner is another pair's")
        << QList<KeyInfo>{pairRecord(kS, kD, BindSOCD)} << kA << int(BindRS) << kD << dBound;
    // Row 0 is A>F. Changing its partner to D has to fail because D already has an END row.
    QTest::newRow("changed partner has a row")
        << QList<KeyInfo>{pairRecord(kA, kF, BindSOCD), dEnd} << -1 << int(BindSOCD) << kD << dBound;
    // D has no row here; it is bound as the partner in S>D. Being named as a partner is enough to
    // refuse it.
    QTest::newRow("new MT on a pair's partner")
        << QList<KeyInfo>{pairRecord(kS, kD, BindRS)} << kD << int(BindMT) << int(KeyNone) << dBound;
}

void tst_AdvancedKeySetPage::boundKeyRefused()
{
    QFETCH(QList<KeyInfo>, rows);
    QFETCH(int, key);
    QFETCH(int, type);
    QFETCH(int, partner);
    QFETCH(QString, message);
    for (const KeyInfo &row : rows)
        announce(row, BindKeyType(row.bindType));
    const QJsonObject profileBefore = m_profiles->currentProfile();
    const QStringList rowsBefore = rowTexts();
    // The announcements above raised sigBindFinished, so the list is emptied to check the refused
    // edit alone.
    m_finished.clear();

    // A pair's partner is known only when OK is clicked, so the refusal appears in the set window,
    // which stays open. For MT the key itself is taken, so the page refuses before a window opens.
    if (key < 0 || type == BindSOCD || type == BindRS) {
        // A negative key selects a row: -1 gives row 0, -2 would give row 1.
        const OkResult ok = key < 0 ? modifyRow(-key - 1, partner) : bindNew(key, BindKeyType(type), partner);
        QCOMPARE(ok.commits, 0);
        QVERIFY(ok.visible); // open for another partner
        QCOMPARE(ok.message, message);
    } else {
        emit m_hub->sigAddAdvanceBind(keyAt(key, key), BindKeyType(type));
        QVERIFY(!m_page->currentSetWindow());
        QCOMPARE(takePageMessage(), QStringLiteral("提示|") + message);
    }
    QCOMPARE(rowTexts(), rowsBefore);
    QVERIFY(m_finished.isEmpty());
    QVERIFY(m_deleted.isEmpty());
    QVERIFY(m_device->commits.isEmpty());
    QCOMPARE(m_profiles->currentProfile(), profileBefore);
}

// --- limits ---------------------------------------------------------------------------

void tst_AdvancedKeySetPage::sixteenMacroRows()
{
    // Key ids 1 to 16 just supply distinct keys. A is id 51, so it is still free for the attempts
    // below.
    for (int key = 1; key <= AdvancedKeySetPageWgt::kMaxMacroRows; ++key)
        announce(macroRecord(key, QStringLiteral("m1")), BindMACRO);
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 16/16"));

    emit m_hub->sigAddAdvanceBind(keyAt(kA, kA), BindMACRO);
    QVERIFY(!m_page->currentSetWindow());
    QCOMPARE(takePageMessage(), QStringLiteral("提示|宏高级键最多绑定16个"));

    // The limit concerns macros: with sixteen of them bound, another type still opens its window
    // and no message appears.
    emit m_hub->sigAddAdvanceBind(keyAt(kA, kA), BindMT);
    QVERIFY(qobject_cast<MTSetWindow *>(m_page->currentSetWindow()));
    QVERIFY(takePageMessage().isEmpty());
}

void tst_AdvancedKeySetPage::fourMacroSlotsOnTheKeyboard()
{
    // Four macro keys as the keyboard reports them.
    const QList<int> keys{kQ, kW, kS, kD};
    for (int key : keys) {
        // The slot is counted in the data model and the row in the page, so both have to be told.
        // With four rows the limit of sixteen is far off, so the refusal can come only from the
        // keyboard's slots.
        m_device->addBoardMacro(valueOf(key));
        announce(macroRecord(key, QStringLiteral("Macro")), BindMACRO);
    }
    QCOMPARE(m_device->macroCount(), KB2ActionData::kMacroSlots);

    emit m_hub->sigAddAdvanceBind(keyAt(kA, kA), BindMACRO);
    QVERIFY(!m_page->currentSetWindow());
    QCOMPARE(takePageMessage(), QStringLiteral("提示|键盘最多保存4个宏，请先删除一个宏按键的绑定。"));

    // Deleting one frees its slot.
    clickDelete(0);
    QCOMPARE(m_device->macroCount(), 3);
    // Deleting Q's row took the slots from four to three, so this macro fits. The commits show the
    // order: Q is cleared first, then the new macro is sent.
    QCOMPARE(bindNew(kA, BindMACRO).commits, 1);
    QCOMPARE(m_device->described().first(), QStringLiteral("mode Q=0"));
    QCOMPARE(m_device->described().at(1), QStringLiteral("MACRO steps=2"));
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 4/16"));
}

void tst_AdvancedKeySetPage::hundredRows()
{
    for (int key = 0; key < AdvancedKeySetPageWgt::kFullListRows; ++key) {
        // Checked before each announcement, so the flag has to stay down up to the last row that
        // fits and go up with that row.
        QCOMPARE(g_bindItemListFull, false);
        announce(endRecord(key, key), BindEND);
    }
    QVERIFY(g_bindItemListFull);
    m_finished.clear();
    // Past the limit an announced binding is dropped without a trace: no row, and no signal that
    // would mark the key as bound.
    announce(endRecord(150, 150), BindEND);
    QCOMPARE(m_page->rowCount(), AdvancedKeySetPageWgt::kFullListRows);
    QVERIFY(m_finished.isEmpty());

    // What the user binds still gets its row.
    constexpr int kREnter = 103;
    QCOMPARE(bindNew(kREnter, BindEND, kA).commits, 1);
    QCOMPARE(m_page->rowCount(), AdvancedKeySetPageWgt::kFullListRows + 1);
    QVERIFY(g_bindItemListFull);

    // One of 101 rows goes and the list is still full. The removal of key 7 below leaves 99, which
    // is the first count that lowers the flag.
    clickDelete(0);
    QVERIFY(g_bindItemListFull); // 100 rows left
    m_hub->sigDelHighKey(keyAt(7, 7));
    QVERIFY(!g_bindItemListFull);
}

void tst_AdvancedKeySetPage::countFollowsEveryPath()
{
    QStringList counts;
    // Keeps what follows the first space of the label, so "绑定宏数量 1/16" is noted as "1/16".
    auto note = [&] { counts << macroCountText().section(QLatin1Char(' '), 1); };
    announce(macroRecord(kW, QStringLiteral("m1")), BindMACRO);
    note();
    QCOMPARE(bindNew(kA, BindMACRO).commits, 1);
    note();
    // The keyboard view's record of S, exported before the page is shown,
    // names a MACRO binding.
    announce(endRecord(kS, kD), BindEND);
    KeyInfo sMacro = macroRecord(kS, QStringLiteral("m1"));
    sMacro.bindType = BindMACRO;
    // Showing the page reads the keyboard view's records again, so S turns from END into MACRO and
    // the count goes from 2 to 3 without a new announcement.
    g_baseLayerKeyInfos.insert(kS, sMacro);
    m_page->show();
    note();
    clickDelete(1); // A
    note();
    // Each way of losing a row has to update the count: the delete button took it from 3 to 2,
    // this signal takes it to 1, and clearing the list to 0.
    emit m_hub->sigDelHighKey(keyAt(kW, kW));
    note();
    m_page->clearAllBindItems();
    note();
    QCOMPARE(counts, (QStringList{"1/16", "2/16", "3/16", "2/16", "1/16", "0/16"}));
}

void tst_AdvancedKeySetPage::unknownBindingsAfterRefresh()
{
    announce(macroRecord(kW, QStringLiteral("m1")), BindMACRO);
    // The view holds W, now carrying Q, without a binding it can name.
    g_baseLayerKeyInfos.insert(kW, keyAt(kW, kQ));
    m_page->show();
    BindItemWgt *row = m_page->rowAt(0);
    // The refresh takes over the key's new function, so the title becomes Q, but a record without
    // a binding must not erase the macro the row already has.
    QCOMPARE(row->findChild<QLabel *>()->text(), QStringLiteral("Q"));
    QCOMPARE(row->keyInfo().bindType, int(BindMACRO));
    QCOMPARE(row->keyInfo().macroInfo.macroName, QStringLiteral("m1"));
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 1/16"));

    row->click();
    QPointer<AdvanceKeySetWindow> window = m_page->currentSetWindow();
    QVERIFY(qobject_cast<MacroSetWindow *>(window));

    // No window for a binding type that has none; the open one stays.
    emit m_hub->sigModifyBindInfo(keyAt(kA, kA));
    emit m_hub->sigAddAdvanceBind(keyAt(kA, kA), BindKeyType(6));
    // Had the page replaced the open window, its deferred delete would run here and the pointer
    // below would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.isNull());
    QCOMPARE(m_page->currentSetWindow(), window.data());
    QVERIFY(window->isVisible());
}

void tst_AdvancedKeySetPage::setWindowsAreFreed()
{
    emit m_hub->sigAddAdvanceBind(keyAt(kA, kA), BindSOCD);
    QPointer<AdvanceKeySetWindow> first = m_page->currentSetWindow();
    QVERIFY(first && !first->parent()); // stands on its own
    emit m_hub->sigAddAdvanceBind(keyAt(kA, kA), BindDKS);
    QPointer<AdvanceKeySetWindow> second = m_page->currentSetWindow();
    QVERIFY(qobject_cast<DKSSetWindow *>(second));
    // Opening the DKS window replaced the SOCD one, which is freed by a deferred delete carried
    // out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    emit m_hub->sigAddAdvanceBind(keyAt(kA, kA), BindRS);
    QPointer<AdvanceKeySetWindow> last = m_page->currentSetWindow();
    m_page.reset();
    // The window that is open when the page goes is destroyed with it at once, without a round of
    // events. It has no parent, so the page itself has to see to that.
    QVERIFY(last.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The replaced DKS window was still waiting for its deferred delete and must be freed even
    // though the page no longer exists.
    QVERIFY(second.isNull());
}

// --- clearing -------------------------------------------------------------------------

void tst_AdvancedKeySetPage::clearAllClearsEveryKeyButNotTheProfile()
{
    QCOMPARE(bindNew(kA, BindSOCD, kD).commits, 1);
    announce(macroRecord(kW, QStringLiteral("m1")), BindMACRO);
    const QJsonObject before = m_profiles->currentProfile();
    m_device->commits.clear();

    m_page->clearAllBindItems();
    QCOMPARE(m_page->rowCount(), 0);
    // The pair was bound by hand and so has two rows; each key is reported once, in row order.
    // Deleting the partner along with A must not report D twice.
    QCOMPARE(m_deleted, (QList<int>{kA, kD, kW}));
    QCOMPARE(m_device->described(), (QStringList{"mode A=0", "mode D=0", "mode W=0"}));
    // Clearing the list frees the keys on the keyboard but keeps the profile, unlike the delete
    // button, which removes the entry as well.
    QCOMPARE(m_profiles->currentProfile(), before);
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 0/16"));

    // The sizes stay at three from the first call, so the second one neither signals nor commits.
    m_page->clearAllBindItems(); // an empty list: nothing at all
    QCOMPARE(m_deleted.size(), 3);
    QCOMPARE(m_device->commits.size(), 3);
}

void tst_AdvancedKeySetPage::resetOrderWithTheCustomKeyPage()
{
    CustomKeySetPageWgt customPage(nullptr, m_hub.get());
    // The keyboard view's part: the preset goes to the keyboard at once.
    connect(m_hub.get(), &SignalObject::sigResetCustomKeyType, this,
            [this](int id, const QMap<KeyType, KeyType> &table) {
                QVariantMap keys;
                for (auto it = table.cbegin(); it != table.cend(); ++it)
                    keys.insert(QString::number(it.key()), int(it.value()));
                m_log << QStringLiteral("preset %1").arg(id);
                m_device->setBoardLayerKeys(1, keys);
            });
    connect(m_hub.get(), &SignalObject::sigDeleteKeyBind, this,
            [this](const KeyInfo &info) { m_log << QStringLiteral("delete ") + getKeyName(info.firstType); });
    m_device->onCommit = [this](const QVariant &record) {
        // A key record without a mode entry is described by an empty string. It is logged as
        // "record keys" to tell a layer write from the clearing of a binding.
        const QString text = describe(record);
        m_log << QStringLiteral("record ") + (text.isEmpty() ? QStringLiteral("keys") : text);
    };
    // The keyboard reported layer 1 with every key in its place.
    const QMap<KeyType, KeyType> preset = CustomKeySetPageWgt::defaultPresetMap();
    // Gives the model a known layer 1 in which each key holds its own value, so that the preset
    // has something to be written over.
    for (auto it = preset.cbegin(); it != preset.cend(); ++it)
        m_device->addBoardKeyBase(valueOf(it.key()), 1, valueOf(it.key()));
    announce(endRecord(kW, kS), BindEND);
    announce(pairRecord(kA, kD, BindSOCD), BindSOCD);
    m_profiles->UpdateBoardAdvancedKey(QVariant::fromValue(SOCDInfo{kA, kD}));
    const QJsonObject profileBefore = m_profiles->currentProfile();
    m_log.clear();

    // In the order the confirmed factory reset runs them.
    customPage.onBtnTypeClicked(0);
    m_page->clearAllBindItems();

    QVERIFY(m_log.size() >= 5);
    QCOMPARE(m_log.first(), QStringLiteral("preset 0"));
    const int firstDelete = m_log.indexOf(QStringLiteral("delete W"));
    // The preset line is at index 0, so a first delete beyond index 1 proves that at least one
    // layer record was sent before any binding was cleared.
    QVERIFY(firstDelete > 1);
    for (const QString &line : m_log.mid(1, firstDelete - 1))
        QCOMPARE(line, QStringLiteral("record keys"));
    // Each key is signalled before its record is sent. The pair was announced as a single row, so
    // A is cleared and D gets no entry of its own here.
    QCOMPARE(m_log.mid(firstDelete),
             (QStringList{"delete W", "record mode W=0", "delete A", "record mode A=0"}));
    QCOMPARE(m_profiles->currentProfile(), profileBefore);
    QCOMPARE(m_page->rowCount(), 0);
    QVERIFY(!g_bindItemListFull);
}

void tst_AdvancedKeySetPage::silentRemovalsSendNothing()
{
    for (int key : {kA, kD, kW})
        announce(endRecord(key, kS), BindEND);
    // Plain calls do the same as emit, which is an empty macro. This removes the middle one of
    // three rows, and the repeated call finds no row and changes nothing.
    m_hub->sigDelHighKey(keyAt(kD, kD));
    m_hub->sigDelHighKey(keyAt(kD, kD)); // no row any more
    QCOMPARE(rowTexts(), (QStringList{"A", "W"}));
    m_hub->sigClearAllKeyBind();
    QCOMPARE(m_page->rowCount(), 0);

    announce(endRecord(kA, kS), BindEND);
    // A new layout from the keyboard also empties the list. The result is waited for, so the test
    // holds whether or not the page reacts during the emit.
    emit KeyboardAction::instance()->sigKB2LayoutDB(QVariant());
    QTRY_COMPARE_WITH_TIMEOUT(m_page->rowCount(), 0, kWaitMs);
    // Covers the three ways used above. Here the rows go without the keyboard or the profile being
    // told, in contrast to the delete button.
    QVERIFY(m_deleted.isEmpty());
    QVERIFY(m_device->commits.isEmpty());
    QVERIFY(advancedSection().isEmpty());
}

void tst_AdvancedKeySetPage::languageChange()
{
    announce(macroRecord(kW, QStringLiteral("m1")), BindMACRO);
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(TANDRY_LANG_DIR "/en_US.qm")));
    QApplication::installTranslator(&english);
    // Widgets learn of the new language through posted events, so these are delivered before the
    // texts are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QStringList texts;
    for (QLabel *label : m_page->findChildren<QLabel *>())
        texts << label->text();
    // The texts are already collected, so the translator is removed before the checks: a failed
    // check leaves the function at once and would otherwise skip this step.
    QApplication::removeTranslator(&english);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    for (const char *text : {"Advanced Keys", "Key Test", "Current Bindings", "Macros bound 1/16"})
        QVERIFY2(texts.contains(QString::fromLatin1(text)), text);
    // A macro name is the user's own text and must come through the change of language untouched.
    QVERIFY(texts.contains(QStringLiteral("m1")));
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 1/16"));
}

void tst_AdvancedKeySetPage::keyTestShowsHeldKeys()
{
    m_page->show();
    auto *strip = m_page->findChild<KeyTestWgt *>();
    QVERIFY(strip);
    // The events go to the native window handle and not to a widget, the way real key input
    // arrives. The handle is available because the page was shown first.
    auto send = [this](QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(m_page->windowHandle(), &event);
    };
    send(QEvent::KeyPress);
    const QList<QToolButton *> held = strip->findChildren<QToolButton *>();
    QCOMPARE(held.size(), 1);
    QCOMPARE(held.at(0)->text(), Hook::label(Hook::F5));
    send(QEvent::KeyRelease);
}

// Space and Enter typed while the key test shows reach the test only: the
// focused row does not open its set window.
void tst_AdvancedKeySetPage::keyTestTakesTheKeysOfItsWindow()
{
    announce(keyAt(kA, kA), BindDKS);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), kWaitMs));
    auto *strip = m_page->findChild<KeyTestWgt *>();
    BindItemWgt *row = m_page->rowAt(0);
    QVERIFY(strip && row);
    // Space and Enter would click a focused row, so the focus has to be there for the test to mean
    // anything.
    row->setFocus();
    QCOMPARE(m_page->focusWidget(), row);
    QSignalSpy clicked(row, &QAbstractButton::clicked);
    QStringList shown;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        // Sends a press and a release. The labels are gathered after both, so the strip must still
        // have a button for a key that was just let go.
        QTest::keyClick(m_page->windowHandle(), key);
        for (const QToolButton *b : strip->findChildren<QToolButton *>())
            shown << b->text();
    }
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!m_page->currentSetWindow() || !m_page->currentSetWindow()->isVisible());
    QVERIFY2(shown.contains(Hook::label(Hook::Space)) && shown.contains(Hook::label(Hook::Enter)),
             qPrintable(shown.join('|')));

    // Hidden, the test leaves the window its keys.
    strip->hide();
    row->setFocus();
    // The counterpart of the loop above: with the strip hidden the same key does click the row,
    // which shows that the focus was right and the strip had been taking the keys.
    QTest::keyClick(m_page->windowHandle(), Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
}

// The test class is declared in a .cpp file, so the moc code for it has to be included below,
// after the class definition.
TANDRY_TEST_MAIN(tst_AdvancedKeySetPage)
#include "tst_advancedkeysetpage.moc"
