#include "FileItemWgt.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace {
// QLineEdit's own margin on each side of its text.
constexpr int kEditMargin = 2;
}

FileItemWgt::FileItemWgt(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    m_menuBtn = new QToolButton;
    m_menuBtn->setObjectName(QStringLiteral("profileMenuBtn"));
    m_menuBtn->setContentsMargins(0, 3, 0, 3);
    // The application style sheet draws its icon.
    m_menuBtn->setCursor(Qt::ArrowCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addStretch();
    layout->addWidget(m_menuBtn);

    connect(m_menuBtn, &QToolButton::clicked, this, [this] { emit sigMenuClicked(m_id); });
    connect(this, &QLineEdit::returnPressed, this, &FileItemWgt::endRename);
    connect(this, &QLineEdit::textChanged, this, &FileItemWgt::updateToolTip);

    // A click counts once no second click made it a double-click.
    m_clickTimer.setSingleShot(true);
    connect(&m_clickTimer, &QTimer::timeout, this, [this] { emit sigItemClicked(m_id, text()); });
}

QRect FileItemWgt::textRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .marginsRemoved(textMargins())
        .adjusted(kEditMargin, 0, -kEditMargin, 0);
}

bool FileItemWgt::showsElided() const
{
    return isReadOnly() && fontMetrics().horizontalAdvance(text()) > textRoom().width();
}

void FileItemWgt::updateToolTip() { setToolTip(showsElided() ? text() : QString()); }

void FileItemWgt::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateToolTip();
}

void FileItemWgt::paintEvent(QPaintEvent *event)
{
    if (!showsElided()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The frame as the line edit draws it, then the name with its start in
    // view and its end elided.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect room = textRoom();
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}

void FileItemWgt::beginRename()
{
    if (isReadOnly())
        m_nameBeforeRename = text();
    setReadOnly(false);
    updateToolTip();
}

void FileItemWgt::endRename()
{
    if (isReadOnly())
        return;
    setReadOnly(true);
    updateToolTip();
    emit sigItemRename(m_id, text());
}

void FileItemWgt::mouseReleaseEvent(QMouseEvent *event)
{
    // While renaming, clicks place the cursor in the name.
    if (isReadOnly() && event->button() == Qt::LeftButton && rect().contains(event->pos()))
        m_clickTimer.start(QApplication::doubleClickInterval());
    QLineEdit::mouseReleaseEvent(event);
}

void FileItemWgt::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isReadOnly()) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    m_clickTimer.stop();
    beginRename();
    setFocus(Qt::MouseFocusReason);
    selectAll();
}

void FileItemWgt::focusInEvent(QFocusEvent *event) { QLineEdit::focusInEvent(event); }

void FileItemWgt::focusOutEvent(QFocusEvent *event)
{
    // A popup over the row (its context menu) or another window taking
    // the focus (a question box) does not end the rename: only the user
    // leaving the row does.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        endRename();
    QLineEdit::focusOutEvent(event);
}
