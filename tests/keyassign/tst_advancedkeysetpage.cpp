#include "AdvancedKeySetPageWgt.h"
#include "BindItemWgt.h"
#include "GlobalState.h"
#include "Hook.h"
#include "KB2KeyTables.h"
#include "KB2Records.h"
#include "KeyTestWgt.h"
#include "KeyboardAction.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "SignalObject.h"
#include "SoftwareConfig.h"

#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

constexpr int kKeyA = 51;
constexpr int kKeyD = 53;
constexpr int kKeyW = 35;

KeyInfo pairRecord(int key, int partner, BindKeyType type)
{
    KeyInfo info(key);
    info.bindType = type;
    info.socdInfo = {key, partner};
    info.rsInfo = {key, partner};
    return info;
}

} // namespace

class tst_AdvancedKeySetPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void announcedBindingsMakeRows();
    void fullListDropsAnnouncements();
    void deletingAPairRowClearsBothKeys_data();
    void deletingAPairRowClearsBothKeys();
    void clearAllClearsEveryKeyButNotTheProfile();
    void silentRemovalsSendNothing();
    void keyTestShowsHeldKeys();

private:
    QString macroCountText() const;
    void announce(const KeyInfo &info, BindKeyType type) { emit m_hub->sigDeviceAdvanceBind(info, type); }
    // Puts a key into the reported matrix with a binding mode, so that the
    // device data model knows where its key mode lives.
    int placeBoundKey(int keyId, int row, int column);
    int keyModeAt(int cell) const;

    KeyboardAction *m_worker = nullptr;
    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<ProfileManager> m_profiles;
    std::unique_ptr<AdvancedKeySetPageWgt> m_page;
    QList<int> m_finished;
    QList<int> m_deleted;
};

void tst_AdvancedKeySetPage::initTestCase()
{
    initKeyNameMap();
    m_worker = KeyboardAction::instance();
}

void tst_AdvancedKeySetPage::init()
{
    resetGlobalStateForTests();
    SoftwareConfig::instance()->clearKeyMatrix();
    m_hub = std::make_unique<SignalObject>();
    m_profiles = std::make_unique<ProfileManager>();
    m_page = std::make_unique<AdvancedKeySetPageWgt>(nullptr, m_worker, m_profiles.get(), m_hub.get());
    m_finished.clear();
    m_deleted.clear();
    connect(m_hub.get(), &SignalObject::sigBindFinished, this,
            [this](const KeyInfo &info) { m_finished << info.firstType * 100 + info.bindType; });
    connect(m_hub.get(), &SignalObject::sigDeleteKeyBind, this,
            [this](const KeyInfo &info) { m_deleted << info.firstType; });
}

void tst_AdvancedKeySetPage::cleanup()
{
    m_page.reset();
    m_profiles.reset();
    m_hub.reset();
}

QString tst_AdvancedKeySetPage::macroCountText() const
{
    for (QLabel *label : m_page->findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("绑定宏数量")))
            return label->text();
    }
    return QString();
}

int tst_AdvancedKeySetPage::placeBoundKey(int keyId, int row, int column)
{
    const uint16_t keyValue = kb2DefaultKeyValueMap().value(keyId);
    SoftwareConfig::instance()->setMatrixKey(row, column, keyValue);
    STU_BoardFromLayout layout = m_worker->layoutVariant().value<STU_BoardFromLayout>();
    const int cell = row * SoftwareConfig::MatrixColumns + column;
    layout.setValue(KB2ParamKeyMode, cell, BindSOCD + 1);
    m_worker->storeLayout(QVariant::fromValue(layout));
    return cell;
}

int tst_AdvancedKeySetPage::keyModeAt(int cell) const
{
    return m_worker->layoutVariant().value<STU_BoardFromLayout>().value(KB2ParamKeyMode, cell);
}

void tst_AdvancedKeySetPage::announcedBindingsMakeRows()
{
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 0/16"));
    KeyInfo macro(kKeyW);
    macro.macroInfo.macroName = QStringLiteral("20240101120000");
    announce(macro, BindMACRO);
    KeyInfo tgl(kKeyA);
    tgl.tglInfo.switchType = kKeyD;
    announce(tgl, BindTGL);
    QCOMPARE(m_page->rowCount(), 2);
    QCOMPARE(m_page->rowAt(0)->keyInfo().bindType, int(BindMACRO));
    QCOMPARE(m_page->rowAt(1)->bindKeys(), (QList<int>{kKeyD}));
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 1/16"));
    QCOMPARE(m_finished, (QList<int>{kKeyW * 100 + BindMACRO, kKeyA * 100 + BindTGL}));

    // A key with a row keeps it and re-announces the row's own binding.
    announce(KeyInfo(kKeyA), BindDKS);
    QCOMPARE(m_page->rowCount(), 2);
    QCOMPARE(m_finished.last(), kKeyA * 100 + BindTGL);
    QVERIFY(!g_bindItemListFull);
}

void tst_AdvancedKeySetPage::fullListDropsAnnouncements()
{
    for (int key = 0; key < AdvancedKeySetPageWgt::kFullListRows; ++key) {
        QCOMPARE(g_bindItemListFull, false);
        announce(KeyInfo(key), BindEND);
    }
    QVERIFY(g_bindItemListFull);
    m_finished.clear();
    announce(KeyInfo(150), BindEND);
    QCOMPARE(m_page->rowCount(), AdvancedKeySetPageWgt::kFullListRows);
    QVERIFY(m_finished.isEmpty());

    m_hub->sigDelHighKey(KeyInfo(7));
    QCOMPARE(m_page->rowCount(), AdvancedKeySetPageWgt::kFullListRows - 1);
    QVERIFY(!g_bindItemListFull);
    QVERIFY(m_deleted.isEmpty());
}

void tst_AdvancedKeySetPage::deletingAPairRowClearsBothKeys_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("deletedRow");
    QTest::newRow("SOCD, own row") << int(BindSOCD) << 0;
    QTest::newRow("SOCD, partner row") << int(BindSOCD) << 1;
    QTest::newRow("RS, own row") << int(BindRS) << 0;
}

void tst_AdvancedKeySetPage::deletingAPairRowClearsBothKeys()
{
    QFETCH(int, type);
    QFETCH(int, deletedRow);
    const int cellA = placeBoundKey(kKeyA, 3, 1);
    const int cellD = placeBoundKey(kKeyD, 3, 3);
    QVERIFY(keyModeAt(cellA) != 0);

    // The profile names A's entry only, plus one of another key.
    const QJsonObject profile = QJsonDocument::fromJson(R"({"AdvancedKey":{
        "51":{"bindItem":"SOCD","switchType":53},"35":{"bindItem":"END","switchType":4}}})")
                                    .object();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QDir().mkdir("LocalProfile");
    QString error;
    QVERIFY(ProfileFile::write(ProfileManager::profileFolder() + "p.kb", profile, error));
    int id = 0;
    QVERIFY(m_profiles->ImportProfile("p.kb", &id));
    m_profiles->SelectCurrentProfile(id);
    QDir::setCurrent(old);

    // Read from the keyboard, a pair shows as two rows.
    announce(pairRecord(kKeyA, kKeyD, BindKeyType(type)), BindKeyType(type));
    announce(pairRecord(kKeyD, kKeyA, BindKeyType(type)), BindKeyType(type));
    announce(KeyInfo(kKeyW), BindEND);
    QCOMPARE(m_page->rowCount(), 3);

    QPointer<BindItemWgt> row = m_page->rowAt(deletedRow);
    row->findChild<QToolButton *>()->click();
    QCOMPARE(m_page->rowCount(), 1);
    QCOMPARE(m_page->rowAt(0)->keyInfo().firstType, kKeyW);
    const int first = deletedRow == 0 ? kKeyA : kKeyD;
    const int second = deletedRow == 0 ? kKeyD : kKeyA;
    QCOMPARE(m_deleted, (QList<int>{first, second}));
    QCOMPARE(keyModeAt(cellA), 0);
    QCOMPARE(keyModeAt(cellD), 0);
    const QJsonObject advanced = m_profiles->currentProfile().value("AdvancedKey").toObject();
    QCOMPARE(advanced.keys(), QStringList{"35"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(row.isNull());
}

void tst_AdvancedKeySetPage::clearAllClearsEveryKeyButNotTheProfile()
{
    const int cellA = placeBoundKey(kKeyA, 3, 1);
    const int cellD = placeBoundKey(kKeyD, 3, 3);
    announce(pairRecord(kKeyA, kKeyD, BindSOCD), BindSOCD);
    announce(pairRecord(kKeyD, kKeyA, BindSOCD), BindSOCD);
    KeyInfo macro(kKeyW);
    announce(macro, BindMACRO);
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 1/16"));
    const QJsonObject before = m_profiles->currentProfile();

    m_page->clearAllBindItems();
    QCOMPARE(m_page->rowCount(), 0);
    QCOMPARE(m_deleted, (QList<int>{kKeyA, kKeyD, kKeyW}));
    QCOMPARE(keyModeAt(cellA), 0);
    QCOMPARE(keyModeAt(cellD), 0);
    QCOMPARE(m_profiles->currentProfile(), before);
    QCOMPARE(macroCountText(), QStringLiteral("绑定宏数量 0/16"));

    m_page->clearAllBindItems(); // an empty list: nothing at all
    QCOMPARE(m_deleted.size(), 3);
}

void tst_AdvancedKeySetPage::silentRemovalsSendNothing()
{
    const int cellA = placeBoundKey(kKeyA, 3, 1);
    for (int key : {kKeyA, kKeyD, kKeyW})
        announce(KeyInfo(key), BindEND);
    m_hub->sigDelHighKey(KeyInfo(kKeyD));
    m_hub->sigDelHighKey(KeyInfo(kKeyD)); // no row any more
    QCOMPARE(m_page->rowCount(), 2);
    m_hub->sigClearAllKeyBind();
    QCOMPARE(m_page->rowCount(), 0);

    announce(KeyInfo(kKeyA), BindEND);
    emit m_worker->sigKB2LayoutDB(QVariant());
    QCOMPARE(m_page->rowCount(), 0);
    QVERIFY(m_deleted.isEmpty());
    QVERIFY(keyModeAt(cellA) != 0);
}

void tst_AdvancedKeySetPage::keyTestShowsHeldKeys()
{
    m_page->show();
    auto *strip = m_page->findChild<KeyTestWgt *>();
    QVERIFY(strip);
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

QTEST_MAIN(tst_AdvancedKeySetPage)
#include "tst_advancedkeysetpage.moc"
