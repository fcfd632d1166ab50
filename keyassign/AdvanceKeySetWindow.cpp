/*
 * Builds a fixed-size tool window with a header, a centre widget and a key chooser below it. OK
 * first collects a possible refusal: a refusal is shown in a message box and the window stays
 * open, otherwise the window hides and emits sigCommit(). The mouse handlers let the user drag the
 * window by its top band.
 */
#include "AdvanceKeySetWindow.h"

#include "KeyAssignLog.h"
#include "KeyChooseWgt.h"
#include "KeyDragBtn.h"
#include "KeyType.h"
#include "MacroTableWgt.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

AdvanceKeySetWindow::AdvanceKeySetWindow(QWidget *parent)
    : PopWindow(parent)
{
    initUI();
    setWindowFlags(windowFlags() | Qt::Tool);
    setFixedSize(kWidth, kHeight);
    // The window filters its own events, so its eventFilter() sees them before event() does.
    installEventFilter(this);
}

void AdvanceKeySetWindow::initUI()
{
    // The leading dot limits the rule to plain QWidget objects; subclasses such as buttons and
    // labels keep their own background.
    setStyleSheet(QStringLiteral(".QWidget{background:white;}"));
    // Must come before the layout and the OK connection below, which use the widgets it creates.
    initHeader();
    // The header has its own OK and Cancel, so this one stays hidden.
    btnWgt->hide();

    centerWgt = new QWidget;
    centerWgt->setFixedWidth(440);
    keyChooseWgt = new KeyChooseWgt;
    keyChooseWgt->hideExtraPages();

    // The widgets are created without a parent; adding them to this layout makes them children of
    // contentWgt, which then deletes them.
    m_contentLayout = new QVBoxLayout(contentWgt);
    m_contentLayout->addWidget(headerWgt);
    auto *centerRow = new QHBoxLayout;
    centerRow->addStretch();
    centerRow->addWidget(centerWgt);
    centerRow->addStretch();
    m_contentLayout->addLayout(centerRow);
    m_contentLayout->addWidget(keyChooseWgt);
    m_contentLayout->setAlignment(Qt::AlignCenter);
    m_contentLayout->setSpacing(0);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);

    connect(headerOkBtn, &QToolButton::clicked, this, &AdvanceKeySetWindow::onOkClicked);
}

void AdvanceKeySetWindow::initHeader()
{
    headerWgt = new QWidget;
    headerWgt->setFixedHeight(50);
    // This rule also reaches the header's children; the buttons drop the line again with
    // border:none.
    headerWgt->setStyleSheet(QStringLiteral("QWidget{border-bottom:1px solid lightgray;}"));
    titleLabel = new QLabel;
    titleLabel->setStyleSheet(QStringLiteral("QLabel{font-size:20px;color:#333333;}"));
    keyLabel = new QLabel;
    keyLabel->setStyleSheet(QStringLiteral("QLabel{font-size:18px;color:#333333;font-weight:bold;}"));
    headerCancelBtn = new QToolButton;
    headerCancelBtn->setText(tr("取消"));
    headerCancelBtn->setFixedSize(80, 35);
    // Grey with dark text, as the program's other secondary buttons: white
    // on light grey read as a disabled button.
    headerCancelBtn->setStyleSheet(QStringLiteral(
        "QToolButton{border-radius:4px;background:rgb(227, 229, 232);border:none;color:rgb(51, 51, 51);}"
        "QToolButton:hover{background:rgb(216, 218, 221);}"));
    headerOkBtn = new QToolButton;
    headerOkBtn->setText(tr("确定"));
    headerOkBtn->setFixedSize(80, 35);
    headerOkBtn->setStyleSheet(
        QStringLiteral("QToolButton{border-radius:4px;background:rgb(65,200,116);border:none;color:white;}"
                       "QToolButton:hover{background:rgb(52, 178, 100);}"));

    auto *layout = new QHBoxLayout(headerWgt);
    layout->addWidget(titleLabel);
    layout->addSpacing(30);
    layout->addWidget(keyLabel);
    layout->addStretch();
    layout->addWidget(headerCancelBtn);
    layout->addSpacing(20);
    layout->addWidget(headerOkBtn);
    layout->setContentsMargins(15, 0, 20, 0);

    // Cancel leaves the window to the owner without a word.
    connect(headerCancelBtn, &QToolButton::clicked, this, &QWidget::hide);
}

// The panel goes below the key chooser and becomes a child of contentWgt. The window's size is
// fixed, so it does not grow to make room.
void AdvanceKeySetWindow::addMacroPanel(MacroTableWgt *panel)
{
    macroTableWgt = panel;
    m_contentLayout->addWidget(panel);
}

KeyDragBtn *AdvanceKeySetWindow::createSlot(int size)
{
    auto *slot = new KeyDragBtn;
    slot->setFixedSize(size, size);
    slot->setStyleSheet(KeyDragBtn::slotStyleSheet());
    return slot;
}

// The cast is unchecked, so the group may hold only KeyDragBtn buttons. An unknown id gives null.
KeyDragBtn *AdvanceKeySetWindow::slotAt(const QButtonGroup *group, int id)
{
    return static_cast<KeyDragBtn *>(group->button(id));
}

void AdvanceKeySetWindow::setKeyInfo(KeyInfo info)
{
    keyInfo = info;
    // A number without a label leaves the text after the colon empty.
    keyLabel->setText(tr("当前按键：%1").arg(getKeyName(info.keyType)));
}

void AdvanceKeySetWindow::onOkClicked()
{
    QString refusal = commitRefusal();
    // The added check is optional and runs only when commitRefusal() has no objection, so the
    // first reason found is the one shown.
    if (refusal.isEmpty() && m_commitCheck)
        refusal = m_commitCheck();
    if (!refusal.isEmpty()) {
        qCDebug(lcKeyAssign) << "set window: OK refused:" << refusal;
        // Window-modal and owned by the window, so it goes with it.
        auto *box = new QMessageBox(QMessageBox::Information, tr("提示"), refusal, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, so the return below is what keeps the window open and the signal
        // unsent.
        box->open();
        return;
    }
    // Hidden before the signal, so that a directly connected slot which shows the window again is
    // not undone.
    hide();
    emit sigCommit();
}

void AdvanceKeySetWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->pos().y() < kDragBand) {
        // Offset of the cursor from the frame corner. With the window at (100, 100) and a press at
        // (150, 120) it is (50, 20); moving the cursor to (200, 130) puts the window at (150,
        // 110).
        dragPos = event->globalPos() - frameGeometry().topLeft();
        m_dragging = true;
        event->accept();
        return;
    }
    PopWindow::mousePressEvent(event);
}

void AdvanceKeySetWindow::mouseMoveEvent(QMouseEvent *event)
{
    // The flag excludes drags that began outside the band, where dragPos is out of date. The
    // button test stops the movement if the release never arrived here.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - dragPos);
        event->accept();
        return;
    }
    PopWindow::mouseMoveEvent(event);
}

void AdvanceKeySetWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    // Passed on in both cases, unlike a press or move that belongs to a drag.
    PopWindow::mouseReleaseEvent(event);
}
