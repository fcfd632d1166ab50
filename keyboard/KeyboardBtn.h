#pragma once

#include "KeyFace.h"
#include "KeyInfo.h"
#include "SignalObject.h"

class KeyStateTable;

#include <QColor>
#include <QPointer>
#include <QString>
#include <QToolButton>

// One key of the on-screen keyboard. Carries the key's KeyInfo, draws itself
// for the page shown (lighting, performance, custom keys, advanced keys),
// takes key labels dragged from the key picker and, in selection mode, is
// checked and unchecked by clicks. What its face shows is laid out by
// KeyFace. Pixmaps and fonts are shared by all keys;
// the check mark is drawn, not a child widget, so a key costs one widget.
//
// A key of a keyboard view shows one record of its model's key-state table:
// its setters change that record, and the key shows it once the table has
// announced the change. A key on its own (the performance page's samples)
// keeps its record itself.
class KeyboardBtn : public QToolButton
{
    Q_OBJECT

public:
    // One key unit in pixels.
    static constexpr int KeyUnit = 40;

    explicit KeyboardBtn(QWidget *parent = nullptr, SignalObject *hub = SignalObject::instance());
    ~KeyboardBtn() override;

    // The hub the key reports checks and remaps to; its view sets it.
    void setSignalHub(SignalObject *hub);
    // The record of the table the key shows and changes from now on.
    void attachTo(KeyStateTable *table, int layer, int index);
    // What the table holds now: the label follows the record's label, a key
    // waiting for a pick stays blank otherwise.
    void showKeyInfo(const KeyInfo &info);
    void showAdjustingData(ushort depth, ushort reading);

    void setKeyInfo(const KeyInfo &info);
    // A copy carrying the colour shown.
    KeyInfo getKeyInfo() const;
    int firstType() const { return m_keyInfo.firstType; }
    int keyType() const { return m_keyInfo.keyType; }
    int bindType() const { return m_keyInfo.bindType; }
    bool hasOwnTouchDis() const { return m_keyInfo.isTouchDisSet; }
    bool isQuickTouch() const { return m_keyInfo.isQuickTouch; }

    // What the key shows for the page and its state, laid out.
    KeyFace face() const;

    // An invalid colour shows the plain key.
    void setBgColor(const QColor &color);
    QColor bgColor() const { return m_bgColor; }
    void setKeyText(const QString &text);
    QString getKeyText() const { return m_text; }
    // Width and height in key units; each side is cut to whole pixels.
    void setKeySize(double width, double height);
    void setMatrixPos(int row, int col);
    int getRow() const { return m_row; }
    int getCol() const { return m_col; }

    void resetKeyType();
    void resetKeyText();
    void updateLayoutKeyType(int keyType);
    void setKeyTouchDis(double mm);
    void resetKeyTouchDis();
    // A travel of the key's own whatever its value: the keyboard said so,
    // and its real travel may follow later.
    void markOwnTouchDis(double mm);
    void setQuickTouch(bool on);
    void setQuickTouchDis(double press, double release);
    void setAdjustingData(ushort depth, ushort reading);
    ushort adjustingDepth() const { return m_adjustTravel; }
    ushort adjustingReading() const { return m_adjustValue; }
    void setHighlight(bool on);
    bool isHighlighted() const { return m_highlight; }
    void clearBindInfo();
    // Takes the binding of `from` (its bindType and that binding's record);
    // label, colour and travel stay the key's own.
    void setBindInfo(const KeyInfo &from);

    // Selection mode; either way the key starts unchecked.
    void setKeyOptional(bool optional);
    bool isKeyOptional() const { return m_keyOptional; }
    // The mark is shown and the key is on screen: keys of a hidden layer
    // never count as checked.
    bool isKeyChecked() const;
    void setKeyChecked(bool checked);

    // Whether a key of this Fn layer may be given this KeyType by the user
    // (KeyRecord::layerMayHold).
    static bool layerMayHold(int layer, int keyType);
    // A remap asked for by the user (a drop, a pick): refused, with a log
    // line, where the layer may not hold the KeyType; else as
    // updateLayoutKeyType. True when the key took it.
    bool assignKeyType(int keyType, int layer);
    // The user's pick or drop for this key on that layer: assigned, or,
    // where the layer may not hold it, refused with a toast that says why,
    // the key showing what it held. True when the key took it.
    bool takePick(int keyType, int layer);

signals:
    // A key dropped onto the key: its assignment before and after.
    void sigUpateLayoutNewKey(int firstType, int newType, int oldType);

public slots:
    void onKeyClicked();

protected:
    bool event(QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    KeyFace::Content faceContent() const;
    bool showsAddIcon() const;
    void paintCheckMark(QPainter &painter) const;
    void setMarkShown(bool shown);
    int quickTouchFlag() const { return m_keyInfo.isQuickTouch ? 1 : 0; }
    // Changes the record: the table's, or the key's own.
    template<typename Edit>
    void editRecord(Edit change);

    KeyInfo m_keyInfo;
    QString m_text = QStringLiteral("F1");
    QColor m_bgColor = QColor(245, 247, 250);
    int m_row = 0;
    int m_col = 0;
    ushort m_adjustTravel = 0;
    ushort m_adjustValue = 0;
    // Whether the last paint showed the calibration figures: the first
    // sample of a calibration must repaint even if its values are old ones.
    mutable bool m_paintedAdjusting = false;
    bool m_hover = false;
    bool m_keyOptional = false;
    bool m_highlight = false;
    bool m_markShown = false;
    SignalObject *m_hub = nullptr;
    QPointer<KeyStateTable> m_table;
    int m_layer = 0;
    int m_index = -1;
};
