// Scenes of the keyboard view on each page, the advanced-type chooser and
// the view's popups, in Chinese and English where they have text.

#include "Gallery.h"

#include "AdvanceTypeChooseWindow.h"
#include "GlobalState.h"
#include "KeyType.h"
#include "KeyboardBtn.h"
#include "TestKeyboardWgt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {

// The Enter event goes straight to the key and is handled before the call returns, so the hovered
// look does not depend on where the real cursor is. No Leave follows, which lets advancedKeyPage
// hover two keys in one picture.
void hover(KeyboardBtn *key)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(key, &enter);
}

// Reads the key's whole KeyInfo, changes only the binding type and writes it back, so the other
// fields keep their values.
void bind(KeyboardBtn *key, BindKeyType type)
{
    KeyInfo info = key->getKeyInfo();
    info.bindType = type;
    key->setKeyInfo(info);
}

// Bindings on a few keys, so every page shows how it treats them.
void bindSome(TestKeyboardWgt &view)
{
    // Keys 35 and 51 to 53 are used again by performancePage, and 53 is hovered in
    // advancedKeyPage; changing the ids here changes those pictures too.
    const QList<QPair<int, BindKeyType>> bound{{34, BindDKS}, {35, BindMPT},   {36, BindMT},   {37, BindTGL},
                                               {51, BindEND}, {52, BindMACRO}, {53, BindSOCD}, {54, BindRS}};
    for (const auto &b : bound)
        bind(view.keyButton(b.first), b.second);
}

void lightingPage()
{
    setKeyConfigPage(0);
    TestKeyboardWgt view;
    bindSome(view);
    const QList<QPair<int, QColor>> colours{{0, QColor(255, 0, 0)},     {17, QColor(255, 128, 0)},
                                            {18, QColor(255, 230, 0)},  {19, QColor(0, 200, 0)},
                                            {20, QColor(0, 160, 255)},  {29, QColor(120, 0, 255)},
                                            {79, QColor(255, 0, 160)},  {62, QColor(0, 0, 0)},
                                            {100, QColor(60, 60, 200)}, {102, QColor(20, 180, 160)}};
    for (const auto &c : colours)
        view.keyButton(c.first)->setBgColor(c.second);
    hover(view.keyButton(33));
    gallery::save(&view, QStringLiteral("keyboard_page0_lighting"));
}

void performancePage()
{
    setKeyConfigPage(1);
    setPerformancePage(0);
    TestKeyboardWgt view;
    bindSome(view);
    view.show();
    view.setKeyOptional(true);
    // These four already carry a binding from bindSome, so the picture shows checked and bound
    // together.
    for (int type : {35, 51, 52, 53})
        view.keyButton(type)->setKeyChecked(true);
    view.keyButton(0)->setKeyTouchDis(0.8);
    view.keyButton(17)->setKeyTouchDis(2.35);
    // The checked keys also get quick touch with two distances of their own, while keys 0 and 17
    // above have only a travel.
    for (int type : {51, 52, 53, 35}) {
        KeyboardBtn *key = view.keyButton(type);
        key->setKeyTouchDis(0.5);
        key->setQuickTouch(true);
        key->setQuickTouchDis(0.15, 0.3);
    }
    view.keyButton(29)->setHighlight(true);
    view.keyButton(79)->setHighlight(true);
    hover(view.keyButton(66));
    gallery::save(&view, QStringLiteral("keyboard_page1_performance"));

    setPerformancePage(2);
    // The sub-page and the adjusting state are global, so both are put back after the picture;
    // otherwise later scenes would start in calibration.
    setAdjustingState(true);
    int n = 0;
    // Each key gets a pair of values from its place in the list: the first 400 and 1800, the third
    // (n = 2) 566 and 1874.
    for (KeyboardBtn *key : view.keyButtons())
        key->setAdjustingData(quint16(400 + 83 * n), quint16(1800 + 37 * n)), ++n;
    gallery::save(&view, QStringLiteral("keyboard_page1_calibration"));
    setAdjustingState(false);
    setPerformancePage(0);
}

void customKeyPage()
{
    setKeyConfigPage(2);
    TestKeyboardWgt view;
    bindSome(view);
    view.keyButton(50)->updateLayoutKeyType(141); // "RGB\nON/OFF"
    view.keyButton(76)->updateLayoutKeyType(137); // "Fn1"
    view.keyButton(17)->updateLayoutKeyType(117); // "Mute"
    view.keyButton(18)->updateLayoutKeyType(KeyNone);
    view.keyButton(19)->updateLayoutKeyType(161); // "LOGO\nON"
    view.keyButton(20)->setKeyText(QString());    // waiting for a pick
    hover(view.keyButton(64));
    gallery::save(&view, QStringLiteral("keyboard_page2_customkeys"));
}

void advancedKeyPage()
{
    setKeyConfigPage(3);
    TestKeyboardWgt view;
    bindSome(view);
    // One key without a binding and one bound to SOCD, to compare how each looks when hovered.
    hover(view.keyButton(17));
    hover(view.keyButton(53));
    gallery::save(&view, QStringLiteral("keyboard_page3_advancedkeys"));
}

// The texts that differ by language: the chooser, the tooltip of a key
// waiting for a pick, and the box shown when the advanced-key list is full.
void textScenes()
{
    AdvanceTypeChooseWindow chooser;
    chooser.setKeyInfo(KeyInfo(51));
    gallery::save(&chooser, QStringLiteral("advancetypechoosewindow"));

    TestKeyboardWgt view;
    view.show();
    setKeyConfigPage(2);
    view.keyButton(51)->click();
    // The tooltip hides itself while the saver waits for the paint: keep a
    // picture of it instead.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // QTipLabel is private to Qt, so it can only be matched by its class name. The visibility
        // test skips a tooltip that is already hidden but not yet deleted.
        if (w->inherits("QTipLabel") && w->isVisible()) {
            QLabel shot;
            shot.setPixmap(w->grab());
            gallery::save(&shot, QStringLiteral("keyboard_tooltip"));
        }
    }

    setKeyConfigPage(3);
    g_bindItemListFull = true;
    // Has to be queued before the click below: the modal box runs its own event loop inside that
    // click, and this timer fires there, takes the picture and accepts the box so that the click
    // can return.
    QTimer::singleShot(100, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            gallery::save(box, QStringLiteral("keyboard_listfull"));
            box->accept();
        }
    });
    view.keyButton(51)->click();
    g_bindItemListFull = false;
}

void galleryKeyboard()
{
    lightingPage();
    performancePage();
    customKeyPage();
    advancedKeyPage();
}

} // namespace

static const gallery::Scene s_keyboardScene("keyboard", galleryKeyboard, gallery::Pass::Once);
// Registered apart from the page scenes, which need only one pass, because these pictures differ
// by language.
static const gallery::Scene s_keyboardTextsScene("keyboardtexts", textScenes);
