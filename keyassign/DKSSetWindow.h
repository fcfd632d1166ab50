#pragma once

#include "AdvanceKeySetWindow.h"

#include <QList>
#include <QPointer>

class DKSSetWgt;
class KeyboardAction;
class QButtonGroup;
class QToolButton;
class TouchDisModifyWindow;

// Dynamic keystroke: up to four keys bound to one key, each with its own
// actions at four trigger points along the travel. The first and the last
// point share one travel, set in a popup; the two in between are the
// bottom of the travel.
class DKSSetWindow : public AdvanceKeySetWindow
{
    Q_OBJECT

public:
    static constexpr int kPoints = 4;
    static constexpr int kRows = 4;
    static constexpr double kDefaultTravelMm = 1.4;

    // Null worker: the instance.
    explicit DKSSetWindow(QWidget *parent = nullptr, KeyboardAction *worker = nullptr);

    void setKeyInfo(KeyInfo info) override;
    void loadBindInfo(KeyInfo info) override;
    DKSInfo getDKSInfo() const;

    // Travel of a trigger point in mm, within the keyboard's range.
    double pointValue(int id) const;

    QButtonGroup *pointBtnGroup = nullptr;
    QButtonGroup *bindBtnGroup = nullptr;
    QList<DKSSetWgt *> dksWgtList;
    QPointer<TouchDisModifyWindow> touchDisWindow;

public slots:
    void onTopBtnClicked(int btnId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initUI();
    QWidget *initPointRow();
    QToolButton *addPoint(int id, double mm);
    void setPointValue(int id, double mm);
};
