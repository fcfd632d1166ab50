#pragma once

#include <QLineEdit>
#include <QTimer>

class QToolButton;

// One row of the profile list: the profile's name, renamed in place, and a
// menu button. A click reports sigItemClicked once the double-click
// interval has passed without a second click; a double-click renames
// instead. The id is the profile manager's id of the profile. A name longer
// than the row shows elided, whole in the row's tool tip, until it is edited.
class FileItemWgt : public QLineEdit
{
    Q_OBJECT

public:
    explicit FileItemWgt(QWidget *parent = nullptr);

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }

    // Makes the row editable; the rename ends on Return or on focus loss.
    void beginRename();
    // The text the row had when the rename began.
    QString nameBeforeRename() const { return m_nameBeforeRename; }

signals:
    void sigMenuClicked(int id);
    void sigItemClicked(int id, const QString &name);
    void sigItemRename(int id, const QString &name);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void endRename();
    // Where the text goes, inside padding and margins.
    QRect textRoom() const;
    bool showsElided() const;
    void updateToolTip();

    int m_id = 0;
    QString m_nameBeforeRename;
    QToolButton *m_menuBtn = nullptr;
    QTimer m_clickTimer;
};
