#pragma once

#include "KeyType.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMimeData;
class QStackedWidget;
class QToolButton;

// The key picker: four pages of keys (basic keyboard with keypad, extended
// functions, lighting control, keyboard control) behind a bar of tabs. A
// click on a key reports its KeyType; a key dragged out of it carries its
// label to a drop target, which reads it back with getKeyType(). It is the
// only drag source of the program.
class KeyChooseWgt : public QWidget
{
    Q_OBJECT

public:
    enum Page {
        BasicPage,
        ExtendPage,
        LightPage,
        ControlPage,
    };

    // A drag from the picker is marked by this format (its data is always
    // empty); its plain text is the key's label.
    static constexpr char DragFormat[] = "widget/text";
    // Logical height of the picture that follows the pointer.
    static constexpr int DragPixmapHeight = 36;

    explicit KeyChooseWgt(QWidget *parent = nullptr);

    // Leaves only the basic page reachable (the set windows' use).
    void hideExtraPages();

    // What a drag of the key with this label carries; the caller owns it.
    static QMimeData *createKeyMimeData(const QString &label);
    // The button's picture scaled to the drag height, aspect kept.
    static QPixmap dragPixmap(QWidget *button);

    QButtonGroup *keyGroup(Page page) const;
    QAbstractButton *menuButton(Page page) const;
    int currentPage() const;

signals:
    void sigKeyClicked(KeyType type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initUI();
    void initBasicPage();
    void initExtendPage();
    void initLightPage();
    void initControlPage();
    void initMenu();
    void retranslateUi();

    QToolButton *addKey(QButtonGroup *group, int type, const QSize &size, bool typed);
    // Rows of keys that carry their KeyType as the "Type" property.
    QList<QHBoxLayout *> addTypedRows(QButtonGroup *group, const std::vector<std::vector<int>> &rows,
                                      const QSize &size);
    void watchKeys(QButtonGroup *group);
    void emitLabelType(QButtonGroup *group, int id);
    void emitPropertyType(QButtonGroup *group, int id);
    // Runs the drag to its end; the picker may be gone afterwards.
    void startDrag(QToolButton *button);

    QStackedWidget *stackedWidget = nullptr;
    QWidget *basicPage = nullptr;
    QWidget *extendPage = nullptr;
    QWidget *lightPage = nullptr;
    QWidget *controlPage = nullptr;
    QButtonGroup *basicGroup = nullptr;
    QButtonGroup *extendGroup = nullptr;
    QButtonGroup *lightGroup = nullptr;
    QButtonGroup *controlGroup = nullptr;
    QToolButton *basicMenuBtn = nullptr;
    QToolButton *extendMenuBtn = nullptr;
    QToolButton *lightMenuBtn = nullptr;
    QToolButton *controlMenuBtn = nullptr;
    QButtonGroup *menuGroup = nullptr;
    QLabel *helpLabel = nullptr;

    // Armed by a left press on a key, cleared by its release or once a drag
    // has run.
    bool dragReady = false;
    // Where the last press on a key happened, in global coordinates: a move
    // shorter than the platform's drag distance from it is still a click.
    QPoint m_pressPos;
};
