#pragma once

#include <QList>
#include <QMessageBox>
#include <QVariant>
#include <QVariantHash>
#include <QWidget>

#include <functional>

class ColorChooseWgt;
class KB2ActionData;
class KeyboardAction;
class ProfileManager;
class SignalObject;
class StaticColorBtn;
class SwitchControl;
class TipWgt;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QSlider;
class QStackedWidget;
class QToolButton;

// Page 0 of the page container: the keyboard's lighting. Off, a static
// colour, an effect or per-key colours, with brightness, speed, sleep time
// and direction. Every choice goes to the keyboard at once; the page follows
// the keyboard's lighting record and an applied profile's "KeyboardRGB".
class ColorConfigWgt : public QWidget
{
    Q_OBJECT

public:
    // Asks the user a yes/no question; the program shows a message box.
    using Question = std::function<QMessageBox::StandardButton(QWidget *parent, const QString &title,
                                                               const QString &text)>;

    // Null arguments mean the instances; `device` defaults to the worker.
    explicit ColorConfigWgt(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                            ProfileManager *profiles = nullptr, SignalObject *hub = nullptr,
                            KB2ActionData *device = nullptr);

    // For tests: answers the super-response question in place of the user.
    void setQuestion(Question question);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void updateSleepTime(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void initUI(KeyboardAction *worker);
    QWidget *createStaticPage();
    QWidget *createEffectPage();
    // A sub-page of fixed width with a centred grid for the buttons of an
    // exclusive group.
    QGridLayout *buttonGrid(QWidget *&page, QButtonGroup *&group, int spacing);
    QWidget *createRightPanel();
    QWidget *createEffectFrame();
    QLayout *createModeColumn();
    void initConnect(KeyboardAction *worker);
    void retranslateUi();
    void setDirectionShown(bool on);
    void showSleepEntry(int index);

    // True when super-response mode is off, or the user agreed to leave it
    // (then `agreed` is set).
    bool mayChangeLighting(bool &agreed);

    void onModeClicked(int id);
    // Keys are painted, and the picture shows per-key colours, only in
    // per-key mode; on the lighting page the picture follows at once.
    void enterLightingMode(bool perKey);
    void onStaticColorClicked(int id);
    void onStaticColorEdited(int index, int red, int green, int blue);
    void onEffectClicked(int id);
    void onBrightnessReleased();
    void onSpeedReleased();
    void acceptLevel(QSlider *slider, int &accepted, void (KB2ActionData::*send)(int),
                     const QString &profileKey);
    void onDirectionToggled(bool on);
    void onDeviceLighting(const QVariant &record);
    // Sends lighting edits as one change; what the keyboard did not take is
    // shown as it holds it, and the user is told why.
    void sendLighting(const std::function<void()> &edits);
    // The controls are disabled while the keyboard's lighting was not read.
    void showLightingReadState();
    void onProfileLighting(const QVariantHash &section);

    ProfileManager *m_profiles;
    SignalObject *m_hub;
    KB2ActionData *m_device;
    Question m_question;

    QToolButton *m_offBtn = nullptr;
    QToolButton *m_staticBtn = nullptr;
    QToolButton *m_effectBtn = nullptr;
    QToolButton *m_customBtn = nullptr;
    QButtonGroup *m_modeGroup = nullptr;
    QStackedWidget *m_stack = nullptr;
    ColorChooseWgt *m_colorChooser = nullptr;
    QWidget *m_staticPage = nullptr;
    QButtonGroup *m_staticGroup = nullptr;
    QList<StaticColorBtn *> m_staticButtons;
    QList<QList<int>> m_staticColors;
    QWidget *m_effectBackWgt = nullptr;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_effectPage = nullptr;
    QButtonGroup *m_effectGroup = nullptr;
    QList<QToolButton *> m_effectButtons;
    QWidget *m_rightPanel = nullptr;
    TipWgt *m_brightnessRow = nullptr;
    QSlider *m_brightnessSlider = nullptr;
    int m_brightness = 4;
    TipWgt *m_speedRow = nullptr;
    QSlider *m_speedSlider = nullptr;
    QLabel *m_speedLabel = nullptr;
    int m_speed = 4;
    TipWgt *m_sleepRow = nullptr;
    QComboBox *m_sleepBox = nullptr;
    int m_sleepIndex = 0;
    TipWgt *m_directionRow = nullptr;
    SwitchControl *m_directionSwitch = nullptr;
    bool m_direction = false;
};
