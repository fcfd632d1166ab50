/*
 * Holds a key slot's state and keeps the stored type, text and tooltip in step by sending drops
 * and clears alike through setKeyType. A drop's text becomes a key type by way of getKeyType; a
 * right-button release passes KeyNone.
 */
#include "KeyDragBtn.h"

#include "KeyChooseWgt.h"
#include "KeyType.h"
#include "TextFit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

KeyDragBtn::KeyDragBtn(QWidget *parent)
    : QToolButton(parent)
    , m_keyType(KeyNone)
{
    setAcceptDrops(true);
}

const QString &KeyDragBtn::slotStyleSheet()
{
    static const QString sheet =
        QStringLiteral("QToolButton{color:rgb(118, 120, 123);font-size:12px;border:1px "
                       "solid rgb(160, 170, 184);border-radius:4px;background:white;}");
    return sheet;
}

void KeyDragBtn::setKeyType(int keyType)
{
    m_keyType = keyType;
    // The key-name table labels KeyNone too; an empty slot shows nothing.
    const QString label = keyType == KeyNone ? QString() : getKeyName(keyType);
    setText(label);
    setToolTip(label);
    // Runs after setText so that the fit is made for the new label.
    TextFit::shrinkToFit(this, 9);
}

void KeyDragBtn::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers a drop to a widget that accepted the drag, so this test also guards dropEvent,
    // which looks at the text alone.
    if (event->mimeData()->hasFormat(QLatin1String(KeyChooseWgt::DragFormat)))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Left unaccepted, as the picker does not look at the outcome.
void KeyDragBtn::dropEvent(QDropEvent *event)
{
    if (event->mimeData()->hasText())
        setKeyType(getKeyType(event->mimeData()->text()));
}

void KeyDragBtn::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        setKeyType(KeyNone);
    QToolButton::mouseReleaseEvent(event);
}
