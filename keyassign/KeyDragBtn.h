#pragma once

#include <QToolButton>

// A key slot of the set windows: takes a key dragged out of the key picker
// and shows its label; a right-button release empties it.
class KeyDragBtn : public QToolButton
{
    Q_OBJECT

public:
    explicit KeyDragBtn(QWidget *parent = nullptr);

    // The look the set windows give their slots.
    static const QString &slotStyleSheet();

    // KeyNone (-1) when empty.
    int keyType() const { return m_keyType; }
    // Shows the key's label as text and tooltip; KeyNone empties the slot.
    void setKeyType(int keyType);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_keyType;
};
