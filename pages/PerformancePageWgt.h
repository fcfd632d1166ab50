#pragma once

#include <functional>

#include "KeyConfigPages.h"

#include <QVariant>
#include <QVariantHash>
#include <QWidget>

#include <deque>

class KB2ActionData;
class KeyStateTable;
class KeyboardAction;
class LiveChartLine;
class MovieFrameView;
class PressProgressBar;
class ProfileManager;
class SignalObject;
class SwitchControl;
class CustomDoubleValidator;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

namespace QtCharts {
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

// Page 1 of the page container: actuation travel, rapid trigger, dead zones,
// super-response mode, key-depth test and calibration, on three sub-pages.
//
// The key-depth test and the calibration switch the worker into its live
// streams; the page reads each sample against the keys of the keyboard
// shown and shows the deepest key. Only one of them runs at a time (each
// sub-page switch stops the other), and either is stopped when the page or
// its sub-page is left or the window closes.
//
// Travel is held in whole micrometres: slider positions and typed texts go
// through the shared conversions (TravelUnits.h), so a position's text typed
// back selects the same position and sends exactly its micrometres. Every
// travel or distance the page hands on is limited to the keyboard's maximum.
//
// The page reaches the keyboard only through the device model's setters and
// the worker's streams, the keyboard view only through the hub and the keys'
// table, and the profile only through the profile manager. Everything runs on the GUI thread; the worker's reports
// arrive queued.
class PerformancePageWgt : public QWidget
{
    Q_OBJECT

public:
    // Null arguments mean the instances; a null device means the worker's
    // own data model.
    explicit PerformancePageWgt(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                                ProfileManager *profiles = nullptr, SignalObject *hub = nullptr,
                                KB2ActionData *device = nullptr);

    // Stops a running key-depth test; nothing when none runs.
    void stopKeyTest();

    // The calibration chart keeps this many of the newest samples.
    static constexpr int kChartPoints = 200;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // --- Building (PerformancePageWgt.cpp) -----------------------------------
    void initUI();
    void initMenu();
    void initConnect();
    void retranslateUi();
    // A travel row: slider, 10 px, edit with the travel validator, "mm".
    QHBoxLayout *travelRow(QSlider *&slider, QLineEdit *&edit, const QSize &sliderSize, int initialIndex,
                           const QString &initialText);
    QSlider *newTravelSlider(const QSize &size, int maximum, int value);
    static int travelEditWidth(const QLineEdit *edit);

    // --- Page frame (PerformancePageWgt.cpp) ---------------------------------
    void switchSubPage(int page);
    void applyPrecision(double stepMm, ushort minUm, ushort maxUm);
    void applySensitivity(const QVariant &record);
    void applyProfileSensitivity(const QVariantHash &section);
    void applyGlobalTouch();
    // Sends sensitivity edits as one change; `acknowledged` runs once the
    // keyboard took them, else the page shows what the keyboard holds and
    // says why.
    void sendSensitivity(const std::function<void()> &edits, std::function<void()> acknowledged = {});
    // The keyboard's sensitivity as the model holds it.
    void showKeyboardSensitivity();
    // Its controls are disabled while it was not read.
    void showSensitivityReadState();
    // Return in a travel edit: the slider takes the typed travel and applies
    // it as if released there; a text starting or ending with "." restores
    // the edit from the slider instead.
    void submitTravelEdit(QSlider *slider, QLineEdit *edit);
    // Whether the keyboard's travel steps are known. When not, they are
    // read first and then the value `edit` shows (and the one `otherEdit`
    // shows) is entered again on them; false until then.
    bool precisionKnown(QLineEdit *edit, QSlider *otherSlider = nullptr, QLineEdit *otherEdit = nullptr);
    // The edit shows its slider's position again.
    void showPosition(QLineEdit *edit);
    void showTravel(QLineEdit *edit, int index);

    // Travel model in micrometres: the page's step and minimum, the shared
    // maximum; positions are 1-based and limited to the maximum.
    int stepUm() const;
    int minUm() const;
    int maxUm() const;
    int travelUm(int index) const;
    int travelIndexOf(int um) const;
    int deadZoneUm(int index) const;
    int deadZoneIndexOf(int um) const;
    static int typedUm(const QLineEdit *edit);

    // --- Travel sub-page (PerformanceTravelPage.cpp) -------------------------
    void initTravelPanel();
    void initQuickTouchPanel();
    void initSelectionColumn();
    void initTravelPage();
    void connectTravelPage();
    void onKeyCheckChanged(int quick, int change);
    void restartKeyCounts();
    void updateQuickTouchSwitch();
    void onQuickTouchToggled(bool on);
    void applySingleTouch();
    void applyQuickTouchDistances();
    void showKeyTravel(double mm);
    void showKeyQuickTouch(double pressMm, double releaseMm);
    void resetCheckedKeys();

    // --- Advanced sub-page (PerformanceAdvancedPage.cpp) ---------------------
    void initAdvancedPage();
    void connectAdvancedPage();
    void retranslateAdvancedPage();
    QTextEdit *newDescriptionBox(int height);
    // One dead zone: its slider, edit, optimisation switch, setter and
    // profile key.
    struct DeadZone {
        QSlider *slider;
        QLineEdit *edit;
        SwitchControl *optimisation;
        void (KB2ActionData::*send)(quint16);
        const char *profileKey;
    };
    DeadZone pressDeadZone();
    DeadZone releaseDeadZone();
    void applyDeadZone(const DeadZone &zone);
    void onOptimisationToggled(const DeadZone &zone, bool on);
    void submitDeadZoneEdit(const DeadZone &zone);
    void onSuperResponseToggled(bool on);
    // The keyboard's report: the switch and the flag the lighting page asks.
    void showSuperResponse(bool on);
    void leaveSuperResponse();

    // --- Key-depth test and calibration (PerformanceKeyDepth.cpp) -------------
    void initKeyTestColumn();
    void initCalibrationPage();
    void initCalibrationChart();
    void connectKeyDepth();
    void retranslateKeyDepth();
    void onKeyTestClicked(bool checked);
    void onKeyDepthSample(const QList<QList<quint16>> &depths, const QList<QList<quint8>> &states);
    void showKeyDepth(ushort um, bool reached);
    void onAdjustingClicked(bool checked);
    void endCalibration();
    void onCalibrationSample(const QList<QList<quint16>> &readings, const QList<QList<quint16>> &depths);
    void showCalibrationDepth(ushort um);
    // The keys of the keyboard shown; null before a model is shown.
    static KeyStateTable *shownKeys();

    KeyboardAction *m_worker;
    KB2ActionData *m_device;
    ProfileManager *m_profiles;
    SignalObject *m_hub;

    double m_touchPrecision = 0.05;
    double m_minTouchDis = 0.1;
    int m_quickKeyCount = 0;
    int m_normalKeyCount = 0;
    bool m_isKeyTesting = false;
    bool m_isAdjusting = false;
    // The chart's newest values, oldest first.
    std::deque<double> m_chartValues;
    bool m_chartShapesCached = false;
    int m_chartYMax = 50;

    // Frame and menu.
    QWidget *m_menuWgt = nullptr;
    QButtonGroup *m_menuGroup = nullptr;
    QToolButton *m_travelMenuBtn = nullptr;
    QToolButton *m_advancedMenuBtn = nullptr;
    QToolButton *m_calibrationMenuBtn = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QWidget *m_travelPage = nullptr;
    QWidget *m_advancedPage = nullptr;
    QWidget *m_calibrationPage = nullptr;

    // Travel sub-page.
    QWidget *m_keyTestColumn = nullptr;
    PressProgressBar *m_pressProgressBar = nullptr;
    QToolButton *m_keyTestBtn = nullptr;
    QWidget *m_travelPanel = nullptr;
    QLabel *m_globalTitle = nullptr;
    QSlider *m_globalSlider = nullptr;
    QLineEdit *m_globalEdit = nullptr;
    QLabel *m_singleTitle = nullptr;
    QSlider *m_singleSlider = nullptr;
    QLineEdit *m_singleEdit = nullptr;
    QWidget *m_quickTouchWgt = nullptr;
    QLabel *m_quickTouchTitle = nullptr;
    SwitchControl *m_quickTouchSwitch = nullptr;
    QWidget *m_optWgt = nullptr;
    QLabel *m_pressTitle = nullptr;
    QSlider *m_pressSlider = nullptr;
    QLineEdit *m_pressEdit = nullptr;
    QLabel *m_releaseTitle = nullptr;
    QSlider *m_releaseSlider = nullptr;
    QLineEdit *m_releaseEdit = nullptr;
    QWidget *m_selectionColumn = nullptr;
    QToolButton *m_wasdBtn = nullptr;
    QToolButton *m_selectAllBtn = nullptr;
    QToolButton *m_cancelAllBtn = nullptr;
    QToolButton *m_resetBtn = nullptr;
    QList<CustomDoubleValidator *> m_travelValidators;

    // Advanced sub-page.
    QLabel *m_superTitle = nullptr;
    SwitchControl *m_superSwitch = nullptr;
    QTextEdit *m_superDescription = nullptr;
    QLabel *m_deadZoneTitle = nullptr;
    QLabel *m_triggerOptLabel = nullptr;
    SwitchControl *m_triggerOptSwitch = nullptr;
    QLabel *m_bottomOptLabel = nullptr;
    SwitchControl *m_bottomOptSwitch = nullptr;
    QLabel *m_pressDeadZoneLabel = nullptr;
    QSlider *m_pressDeadZoneSlider = nullptr;
    QLineEdit *m_pressDeadZoneEdit = nullptr;
    QLabel *m_releaseDeadZoneLabel = nullptr;
    QSlider *m_releaseDeadZoneSlider = nullptr;
    QLineEdit *m_releaseDeadZoneEdit = nullptr;
    QTextEdit *m_deadZoneDescription = nullptr;
    CustomDoubleValidator *m_deadZoneValidator = nullptr;

    // Calibration sub-page.
    MovieFrameView *m_adjustingMovieLabel = nullptr;
    QLabel *m_adjustingHint = nullptr;
    QToolButton *m_adjustingBtn = nullptr;
    QtCharts::QChart *m_chart = nullptr;
    QtCharts::QLineSeries *m_chartSeries = nullptr;
    LiveChartLine *m_chartLine = nullptr;
    QtCharts::QValueAxis *m_chartAxisX = nullptr;
    QtCharts::QChartView *m_chartView = nullptr;
};
