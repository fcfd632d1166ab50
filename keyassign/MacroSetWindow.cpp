/*
 * Lets the user pick a macro for a key and builds the binding record from that pick. The choice is
 * kept as a name in m_macroName and as the button's text, and it counts only while the two agree.
 * Loading a binding or clicking in the panel sets both through showChoice(). The steps are not
 * stored here: commitRefusal() and getMACROInfo() look the name up in the panel's list when
 * called, so a listed macro is found only once the window has been shown.
 */
#include "MacroSetWindow.h"

#include "KeyChooseWgt.h"
#include "KeyDragBtn.h"
#include "MacroFile.h"
#include "MacroManageWindow.h"
#include "MacroTableWgt.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMacroButtonWidth = 120;
constexpr int kMacroButtonMaxWidth = 400;
constexpr int kMacroButtonPadding = 30;

} // namespace

MacroSetWindow::MacroSetWindow(QWidget *)
    : AdvanceKeySetWindow(nullptr)
{
    initUI();
    titleLabel->setText(tr("宏指令（MACRO）"));
}

void MacroSetWindow::initUI()
{
    keyChooseWgt->hide();
    auto *desc = new QLabel(tr("给按键设置一串指令，已发送多个按键。"));
    desc->setWordWrap(true);
    desc->setFixedWidth(300);
    macroBtn = new KeyDragBtn;
    macroBtn->setFixedSize(kMacroButtonWidth, 60);
    // A key is no macro: the button only shows what the list offers.
    macroBtn->setAcceptDrops(false);

    auto *layout = new QVBoxLayout(centerWgt);
    layout->addWidget(desc);
    layout->addWidget(macroBtn, 0, Qt::AlignHCenter);
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->setContentsMargins(40, 40, 40, 40);
}

// The recorder behind the panel reads the macro folder; only a MACRO window
// that is shown needs it. Built before the window shows, so it shows with it.
void MacroSetWindow::setVisible(bool visible)
{
    if (visible && !macroTableWgt) {
        auto *panel = new MacroTableWgt;
        addMacroPanel(panel);
        connect(panel, &MacroTableWgt::sigMacroGroupInfo, this, &MacroSetWindow::chooseMacro);
        connect(panel, &MacroTableWgt::sigMacroWindow, this, [this] { setVisible(true); });
    } else if (visible && !isVisible()) {
        // Only a change from hidden to shown reloads; showing a visible window again leaves the
        // list and its selection alone.
        macroTableWgt->reloadMacroList();
    }
    AdvanceKeySetWindow::setVisible(visible);
}

void MacroSetWindow::setKeyInfo(KeyInfo info)
{
    AdvanceKeySetWindow::setKeyInfo(info);
    macroBtn->setKeyType(info.keyType);
}

QString MacroSetWindow::shownName(const MACROInfo &macro)
{
    // An extraValue of 0x0200 gives 2 after the shift and is shown as number 3; the low byte plays
    // no part.
    if (!macro.macroName.isEmpty())
        return macro.macroName;
    // The key's macro number on the keyboard, counted from 1.
    return tr("键盘内的宏 %1").arg((macro.extraValue >> 8) + 1);
}

void MacroSetWindow::loadBindInfo(KeyInfo info)
{
    // The whole record is kept because getMACROInfo() hands its other fields back unchanged.
    m_ownMacro = info.macroInfo;
    m_ownChosen = info.macroInfo.macroName.isEmpty();
    showChoice(shownName(info.macroInfo));
}

void MacroSetWindow::chooseMacro(const QString &name)
{
    m_ownChosen = false;
    showChoice(name);
}

void MacroSetWindow::showChoice(const QString &name)
{
    m_macroName = name;
    macroBtn->setText(name);
    // Wide enough for the name it shows.
    macroBtn->ensurePolished();
    // The font is final only after polishing, so measuring earlier could give the wrong width. A
    // name 50 px wide gives 80 and is raised to 120, 200 gives 230, and 500 gives 530 and is cut
    // to 400; the tooltip then still has the full name.
    const int width = macroBtn->fontMetrics().horizontalAdvance(name) + kMacroButtonPadding;
    macroBtn->setFixedWidth(qBound(kMacroButtonWidth, width, kMacroButtonMaxWidth));
    macroBtn->setToolTip(name);
}

bool MacroSetWindow::keepsOwnMacro() const { return m_ownChosen && macroBtn->text() == m_macroName; }

// A right click empties the button and with it the choice.
QString MacroSetWindow::chosenName() const
{
    return macroBtn->text() == m_macroName ? m_macroName : QString();
}

// On false, steps is left untouched, so callers pass in an empty list. Of several items with the
// same name the first one counts.
bool MacroSetWindow::findMacro(const QString &name, QList<MACRO_Key> *steps) const
{
    if (name.isEmpty() || !macroTableWgt)
        return false;
    const QList<QListWidgetItem *> items = macroTableWgt->macroList->findItems(name, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    *steps = items.first()->data(MacroManageWindow::kStepsRole).value<QList<MACRO_Key>>();
    return true;
}

MACROInfo MacroSetWindow::getMACROInfo() const
{
    MACROInfo macro;
    if (keepsOwnMacro()) {
        macro = m_ownMacro;
        macro.macroName.clear();
        macro.macroKeys.clear();
    }
    // Set after the copy above, so the record names the key being edited whatever the loaded one
    // held.
    macro.key = keyInfo.firstType;
    QList<MACRO_Key> steps;
    if (findMacro(chosenName(), &steps)) {
        macro.macroName = chosenName();
        macro.macroKeys = steps;
    }
    return macro;
}

QString MacroSetWindow::commitRefusal() const
{
    // The keyboard's own macro comes without steps to check, so it is accepted before the lookup.
    if (keepsOwnMacro())
        return QString();
    QList<MACRO_Key> steps;
    if (!findMacro(chosenName(), &steps))
        return tr("请在宏列表中选择一个宏。");
    if (steps.isEmpty())
        return tr("这个宏没有任何操作，请先录制。");
    // Exactly kMaxSteps steps still pass.
    if (steps.size() > MacroFile::kMaxSteps)
        return tr("每个宏最大支持64个操作");
    return QString();
}
