#pragma once

#include "DeviceSession.h"
#include "KeyboardViewFactory.h"
#include "ToastTypes.h"

#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class DeviceWatcher;
class FileListWgt;
class IAPFirmwareWindow;
class KeyConfigWgt;
class KeyboardAction;
class OnlineUpdate;
class ProfileManager;
class QButtonGroup;
class FitLabel;
class QLabel;
class QScreen;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class ScrollLabel;
class SignalObject;
class ToastTip;

// The one top-level window: the profile column on the left; on the right the
// page menu, the keyboard area (the shown model's four Fn-layer views) and
// the page container. Its constructor starts the rest of the program: key
// names, language, profiles, the device watcher and the device session,
// whose first connect runs on the worker thread so the window paints at
// once. The session decides what the keyboard's coming and going means; the
// window shows what it says and asks what it wants asked.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // Presses and moves this close to the top edge drag the window.
    static constexpr int kDragBandPx = 36;

    // The questions the window asks (parent, title, text, buttons, default
    // button) -> the button chosen.
    using MessageBox =
        std::function<QMessageBox::StandardButton(QWidget *, const QString &, const QString &,
                                                  QMessageBox::StandardButtons, QMessageBox::StandardButton)>;

    // Null arguments mean the instances; the keyboard views, the pages and
    // the settings window get the same ones.
    explicit MainWindow(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                        ProfileManager *profiles = nullptr, SignalObject *hub = nullptr,
                        OnlineUpdate *online = nullptr);
    ~MainWindow() override;

    // Asks for a file to open: (parent, caption, start folder, filter) ->
    // the chosen path, empty when cancelled.
    using OpenFileDialog =
        std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;
    // Asks for a profile name -> the name, empty when cancelled.
    using NameDialog = std::function<QString(QWidget *)>;

    // Replace the message boxes and the dialogs (tests answer for the user).
    void setMessageBox(MessageBox box);
    void setOpenFileDialog(OpenFileDialog dialog);
    void setNameDialog(NameDialog dialog);

    // The size the window's parts want; on a screen with less room the
    // keyboard area and the pages scroll below the page menu.
    QSize naturalSize() const;
    // Sized to fit the screen's available area and centred on it; the top
    // band with the window's buttons stays on the screen.
    void fitToScreen(const QRect &available);
    // The same on the primary screen.
    void fitToScreen();
    // Refitted by the same rule where it stands on a screen whose available
    // area is now `available`: the window moved to another screen, or a
    // panel came or went. Its top-left band stays on the screen.
    void refitToScreen(const QRect &available);

    static QString softwareName();
    static QString softwareVersion();
    // The model stored in the settings file when it has a layout, else 0.
    static int storedKeyboardModel();

    // Shows the views of the model in the board id's top byte, when that
    // model has a layout and is not the one shown; the settings file keeps
    // the model shown last.
    void updateKeyboardLayout(int boardId);
    int shownKeyboardModel() const;

    // The last keyboard's firmware version (kept after a removal).
    QString firmwareVersion() const { return m_session->firmwareVersion(); }
    // True between the settings window's start and end of a firmware update.
    bool isFirmwareUpdating() const { return m_session->isFirmwareUpdating(); }
    // The settings window once it was first opened; one for the whole run.
    IAPFirmwareWindow *settingWindow() const { return m_settingWindow.get(); }
    // Opens (the first time: creates) the settings window for the last
    // keyboard's firmware, for the reason given (IAPFirmwareWindow::BootFlag).
    void presentSettingWindow(int bootFlag);

signals:
    void changeProfile(int id);

public slots:
    void changeProfileSlot(int id);
    // A toast over the keyboard area; it fades and deletes itself.
    void showToastTip(ToastType type, ToastPosition position, const QString &text, int msecs);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    // What the device session says, and the keyboard's Win/Mac report.
    void showReading(bool shown);
    void askBootMode(const QString &title, const QString &text);
    void offerFirmware(DeviceSession::FirmwareOffer offer);
    void onSysModeInfo(int mode);

    // The profile column, the Win/Mac buttons, the Fn layers, the settings
    // button and the factory reset.
    void applyProfile(int id, const QString &name);
    void saveProfile();
    void importProfile();
    void switchToWin(bool checked);
    void switchToMac(bool checked);
    void selectFnLayer(int layer);
    void onKeyConfigPage(int page);
    void openSettingWindow();
    void factoryReset();

private:
    // Refits the window when its available area changes, on this screen
    // from now on.
    void watchScreen(QScreen *screen);
    int scrollBarExtent() const;
    void initUI();
    void initLeftWidget();
    void initKeyboardWidget();
    void initMenuWidget();
    void initConnect();
    void initActions();
    void loadProfileList();
    // The device watcher and the first connect, which need no widget: the
    // keyboard's probe and first-write pause run while the window is built.
    void startDevice();
    // What the session tells the window, once its widgets exist.
    void connectDevice();
    void retranslateUi();

    void showNotConnected();
    void showStatus(const QString &text);
    // The status line shows `note` with Retry.
    void offerRetry(const QString &note);
    // A failure the user would not see otherwise; one such toast at a time
    // unless `replace` puts this one in place of the one shown.
    void showFailureToast(const QString &text, bool replace = false);
    // True (and the user told) while a read-out's sweep runs.
    bool refuseWhileInitializing();
    void showSendProgress();
    // Top-level popups (the reading popup, the settings window) centred
    // over the window, on its screen.
    void placeOverWindow(QWidget *popup) const;
    // The available area of the screen the window is on.
    QRect availableArea() const;
    QString askProfileName();
    QString askProfileFile();
    void showSystemMode(bool win);
    void switchSystemMode(bool checked, bool win);
    QMessageBox::StandardButton ask(const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton);
    void showModelViews(int model);
    // Writes the profile being edited to its file; used on every way out.
    void saveCurrentProfile();

    KeyboardAction *m_worker;
    ProfileManager *m_profiles;
    SignalObject *m_hub;
    OnlineUpdate *m_online;
    DeviceSession *m_session;
    KeyboardViewFactory m_views;
    MessageBox m_messageBox;
    OpenFileDialog m_openFileDialog;
    NameDialog m_nameDialog;

    QWidget *m_leftWgt = nullptr;
    QLabel *m_logoLabel = nullptr;
    ScrollLabel *m_statusLabel = nullptr;
    QToolButton *m_retryBtn = nullptr;
    // In place of the picture for a model that has none.
    QLabel *m_unknownModelLabel = nullptr;
    bool m_statusNotConnected = true;
    FitLabel *m_profileTitleLabel = nullptr;
    QToolButton *m_saveBtn = nullptr;
    QToolButton *m_importBtn = nullptr;
    FileListWgt *m_fileListWgt = nullptr;
    QWidget *m_profileListWgt = nullptr;
    QToolButton *m_settingBtn = nullptr;

    QWidget *m_menuBar = nullptr;
    QToolButton *m_minBtn = nullptr;
    QToolButton *m_closeBtn = nullptr;
    QWidget *m_pageMenu = nullptr;
    QList<QToolButton *> m_pageBtns;
    QButtonGroup *m_pageBtnGroup = nullptr;

    // The keyboard area and the page container, scrolled when the screen
    // is too small for them.
    QScrollArea *m_bodyScroll = nullptr;
    bool m_followsScreens = false;
    QMetaObject::Connection m_screenWatch;
    QWidget *m_keyboardWgt = nullptr;
    QStackedWidget *m_keyboardStack = nullptr;
    QWidget *m_fnWidget = nullptr;
    QToolButton *m_winBtn = nullptr;
    QToolButton *m_macBtn = nullptr;
    QButtonGroup *m_sysModeGroup = nullptr;
    QList<QToolButton *> m_fnBtns;
    QButtonGroup *m_fnBtnGroup = nullptr;

    KeyConfigWgt *m_keyConfigWgt = nullptr;
    DeviceWatcher *m_deviceWatcher = nullptr;
    std::unique_ptr<IAPFirmwareWindow> m_settingWindow;
    QPointer<ToastTip> m_failureToast;
    QString m_failureToastText;

    // Win/Mac buttons set from a keyboard report, not by the user.
    bool m_modeFromDevice = false;

    // Names (without ".kb") of the profiles listed, in listing order.
    QStringList m_profileNames;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
