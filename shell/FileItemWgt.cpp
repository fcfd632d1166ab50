#include "FileItemWgt.h"

#include <QFocusEvent>
#include <QHBoxLayout>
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
    emit sigItemClicked(m_id, text());
    QLineEdit::mouseReleaseEvent(event);
}

void FileItemWgt::mouseDoubleClickEvent(QMouseEvent *event)
{
    beginRename();
    setCursorPosition(3);
    QLineEdit::mouseDoubleClickEvent(event);
}

void FileItemWgt::focusInEvent(QFocusEvent *event) { QLineEdit::focusInEvent(event); }

void FileItemWgt::focusOutEvent(QFocusEvent *event)
{
    // A popup over the row (its context menu) does not end the rename.
    if (event->reason() != Qt::PopupFocusReason)
        endRename();
    QLineEdit::focusOutEvent(event);
}
