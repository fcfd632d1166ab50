// The advanced-key page and a keyboard view on one hub, one profile and one
// recording data model: what the list shows and what the keys show stay the
// same through binding, a partner change, deleting and clearing.

#include "AdvanceTypeChooseWindow.h"
#include "AdvanceTypeItemWgt.h"
#include "AdvancedKeySetPageWgt.h"
#include "AdvancedPageTestKit.h"
#include "BindItemWgt.h"
#include "GlobalState.h"
#include "KeyConfigPages.h"
#include "KeyboardBtn.h"
#include "MacroSetWindow.h"
#include "MacroTableWgt.h"
#include "MacroTestKit.h"
#include "ProfileFile.h"
#include "RecordingModel.h"
#include "ResetEachCase.h"
#include "SetWindowTestKit.h"
#include "SwitchKeySetWindow.h"
#include "TestKeyIds.h"
#include "TestKeyboardWgt.h"
#include "TestWaits.h"

#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QListWidget>
#include <QtTest>

#include <memory>

class tst_AdvancedKeyView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listAndKeysAgree();
    void oneRowPairClearsBothKeys();
    void keyboardsOwnMacroIsKept();

private:
    QStringList rows() const;
    QStringList boundKeys() const;
    // A click on the key in the view, a type in the chooser, what OK needs
    // in the set window, and OK.
    OkResult bindOnView(int key, Choice choice, int partner = KeyNone);

    std::unique_ptr<MacroSandbox> m_box;
    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<ProfileManager> m_profiles;
    std::unique_ptr<RecordingModel> m_device;
    std::unique_ptr<TestKeyboardWgt> m_view;
    std::unique_ptr<AdvancedKeySetPageWgt> m_page;
};

void tst_AdvancedKeyView::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    initKeyNameMap();
}

void tst_AdvancedKeyView::init()
{
    m_box = std::make_unique<MacroSandbox>();
    QVERIFY(m_box->putMacro("m1", "A,DOWN,5;A,UP,10"));
    useTypicalTravel();
    setKeyConfigPage(AdvancedKeyPageId);
    m_hub = std::make_unique<SignalObject>();
    m_profiles = std::make_unique<ProfileManager>();
    m_device = std::make_unique<RecordingModel>();
    const KeyboardViewLinks links{KeyboardAction::instance(), m_device.get(), m_profiles.get(), m_hub.get()};
    m_view = std::make_unique<TestKeyboardWgt>(nullptr, links);
    m_view->setLayerType(0);
    m_view->show();
    m_page = std::make_unique<AdvancedKeySetPageWgt>(nullptr, KeyboardAction::instance(), m_profiles.get(),
                                                     m_hub.get(), m_device.get());
}

void tst_AdvancedKeyView::cleanup()
{
    m_page.reset();
    m_view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_device.reset();
    m_profiles.reset();
    m_hub.reset();
    m_box.reset();
}

QStringList tst_AdvancedKeyView::rows() const
{
    QStringList out;
    for (int i = 0; i < m_page->rowCount(); ++i)
        out << describe(m_page->rowAt(i)->keyInfo());
    out.sort();
    return out;
}

QStringList tst_AdvancedKeyView::boundKeys() const
{
    QStringList out;
    for (const KeyboardBtn *key : m_view->keyButtons()) {
        if (key->bindType() != BindNone)
            out << describe(key->getKeyInfo());
    }
    out.sort();
    return out;
}

OkResult tst_AdvancedKeyView::bindOnView(int key, Choice choice, int partner)
{
    QTest::mouseClick(m_view->keyButton(key), Qt::LeftButton);
    auto *chooser = m_view->findChild<AdvanceTypeChooseWindow *>();
    if (!chooser || !chooser->isVisible())
        return {};
    QTest::mouseClick(chooser->findChildren<AdvanceTypeItemWgt *>().at(choice), Qt::LeftButton, {},
                      QPoint(20, 40));
    return fillAndCommit(m_page->currentSetWindow(), partner);
}

void tst_AdvancedKeyView::listAndKeysAgree()
{
    const QList<QPair<int, Choice>> bindings{{kW, ChooseDKS}, {kQ, ChooseMPT}, {kE, ChooseMT},
                                             {kR, ChooseTGL}, {kS, ChooseEND}, {kZ, ChooseMACRO}};
    for (const auto &binding : bindings)
        QCOMPARE(bindOnView(binding.first, binding.second).commits, 1);
    QCOMPARE(bindOnView(kA, ChooseSOCD, kD).commits, 1);
    const QStringList eight{"A 7>D", "D 7>A", "E 2", "Q 1", "R 3", "S 4", "W 0", "Z 5"};
    QCOMPARE(rows(), eight);
    QCOMPARE(boundKeys(), eight);
    QCOMPARE(m_profiles->currentProfile().value("AdvancedKey").toObject().keys(),
             (QStringList{"34", "35", "36", "37", "51", "52", "64"}));

    // A bound key clicked on the view opens its binding; the partner moves
    // from D to F.
    QTest::mouseClick(m_view->keyButton(kA), Qt::LeftButton);
    auto *socd = qobject_cast<SwitchKeySetWindow *>(m_page->currentSetWindow());
    QVERIFY(socd);
    QCOMPARE(socd->switchBtn->keyType(), kD);
    socd->switchBtn->setKeyType(kF);
    QCOMPARE(clickOk(*socd).commits, 1);
    const QStringList moved{"A 7>F", "E 2", "F 7>A", "Q 1", "R 3", "S 4", "W 0", "Z 5"};
    QCOMPARE(rows(), moved);
    QCOMPARE(boundKeys(), moved);

    // Deleting the partner's row frees both keys.
    for (int i = 0; i < m_page->rowCount(); ++i) {
        if (m_page->rowAt(i)->keyInfo().firstType == kF) {
            m_page->rowAt(i)->findChild<QToolButton *>()->click();
            break;
        }
    }
    const QStringList six{"E 2", "Q 1", "R 3", "S 4", "W 0", "Z 5"};
    QCOMPARE(rows(), six);
    QCOMPARE(boundKeys(), six);

    m_page->clearAllBindItems();
    QVERIFY(rows().isEmpty());
    QVERIFY(boundKeys().isEmpty());
}

void tst_AdvancedKeyView::oneRowPairClearsBothKeys()
{
    // As a profile names it: one entry, one row; the view shows both keys.
    KeyInfo a = m_view->keyButton(kA)->getKeyInfo();
    a.socdInfo = {kA, kD};
    emit m_hub->sigDeviceAdvanceBind(a, BindSOCD);
    QCOMPARE(rows(), QStringList{"A 7>D"});
    QCOMPARE(boundKeys(), (QStringList{"A 7>D", "D 7>A"}));

    m_page->rowAt(0)->findChild<QToolButton *>()->click();
    QVERIFY(rows().isEmpty());
    QVERIFY(boundKeys().isEmpty());
    QCOMPARE(m_device->commits.size(), 2); // both keys' modes back to none

    // The freed partner can be bound again from the view.
    QCOMPARE(bindOnView(kD, ChooseMT).commits, 1);
    QCOMPARE(boundKeys(), QStringList{"D 2"});
}

// A macro the keyboard holds on Z (its second) that the profile does not
// name: shown as the keyboard's own, kept by OK without a write, and a
// profile saved from it names no file and keeps it when applied again.
void tst_AdvancedKeyView::keyboardsOwnMacroIsKept()
{
    MACROInfo held;
    held.key = kZ;
    held.macroName = QStringLiteral("Macro0"); // as the device model names it
    held.extraValue = 1 << 8;
    emit KeyboardAction::instance()->sigKB2AdvancedKey(QVariant::fromValue(MapKB2DockerMACRO{{kZ, held}}));
    QCOMPARE(rows(), QStringList{"Z 5"});
    QCOMPARE(boundKeys(), QStringList{"Z 5"});
    QStringList labels;
    for (const QLabel *label : m_page->rowAt(0)->findChildren<QLabel *>())
        labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("键盘内的宏 2")), qPrintable(labels.join('|')));

    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), kWaitMs));
    QTest::mouseClick(m_page->rowAt(0), Qt::LeftButton);
    auto *window = qobject_cast<MacroSetWindow *>(m_page->currentSetWindow());
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->macroBtn->text(), QStringLiteral("键盘内的宏 2"));
    m_device->commits.clear();
    const OkResult ok = clickOk(*window);
    QCOMPARE(ok.commits, 1);
    QVERIFY2(ok.message.isEmpty(), qPrintable(ok.message));
    QVERIFY(!ok.visible);
    QVERIFY(m_device->commits.isEmpty());
    QCOMPARE(rows(), QStringList{"Z 5"});

    QVERIFY(m_profiles->SaveCurrentProfileAs(QStringLiteral("saved.kb")));
    QJsonObject saved;
    QString error;
    QVERIFY(ProfileFile::read(ProfileManager::profileFolder() + "saved.kb", saved, error));
    const QJsonObject entry =
        saved.value("AdvancedKey").toObject().value(QString::number(kZ)).toObject();
    QCOMPARE(entry.value("bindItem").toString(), QStringLiteral("MACRO"));
    QCOMPARE(entry.value("macroName").toString(), QString());

    // Applied again while the keyboard still holds it: kept, not cleared.
    int id = 0;
    QVERIFY(m_profiles->ImportProfile(QStringLiteral("saved.kb"), &id));
    m_profiles->SelectCurrentProfile(id);
    QCOMPARE(rows(), QStringList{"Z 5"});
    QCOMPARE(boundKeys(), QStringList{"Z 5"});
    QVERIFY(m_device->commits.isEmpty());
    QCOMPARE(m_view->keyButton(kZ)->getKeyInfo().macroInfo.extraValue, 1 << 8);
    QVERIFY(!m_view->findChild<QMessageBox *>());
}

TANDRY_TEST_MAIN(tst_AdvancedKeyView)
#include "tst_advancedkeyview.moc"
