#pragma once

#include <QWidget>

class KeyboardAction;
class ProfileManager;
class SignalObject;
class QButtonGroup;
class QStackedWidget;
class QToolButton;

// Page 1 of the page container: actuation travel, rapid trigger, dead zones,
// key-depth test and calibration, on three sub-pages.
class PerformancePageWgt : public QWidget
{
    Q_OBJECT

public:
    enum SubPage {
        TravelPage = 0,
        AdvancedPage = 1,
        CalibrationPage = 2
    };

    // Null arguments mean the instances.
    explicit PerformancePageWgt(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                                ProfileManager *profiles = nullptr, SignalObject *hub = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void initUI();
    void initMenu();
    void initConnect();
    void retranslateUi();
    void switchSubPage(int page);

    SignalObject *m_hub;

    QWidget *menuWgt = nullptr;
    QButtonGroup *menuGroup = nullptr;
    QToolButton *travelMenuBtn = nullptr;
    QToolButton *advancedMenuBtn = nullptr;
    QToolButton *calibrationMenuBtn = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *travelPage = nullptr;
    QWidget *advancedPage = nullptr;
    QWidget *calibrationPage = nullptr;
};
