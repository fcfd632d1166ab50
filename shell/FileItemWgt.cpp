#include "FileItemWgt.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QToolButton>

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
}

void FileItemWgt::beginRename()
{
    if (isReadOnly())
        m_nameBeforeRename = text();
    setReadOnly(false);
}

void FileItemWgt::endRename()
{
    if (isReadOnly())
        return;
    setReadOnly(true);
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
