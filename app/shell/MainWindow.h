#pragma once

#include "KeyboardViewFactory.h"

#include <QPoint>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class DeviceWatcher;
class FileListWgt;
class KeyConfigWgt;
class KeyboardAction;
class ProfileManager;
class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;
class ScrollLabel;
class SignalObject;
struct STU_BoardInfo2;

// The one top-level window: the profile column on the left; on the right the
// page menu, the keyboard area (the shown model's four Fn-layer views) and
// the page container. Its constructor starts the rest of the program: key
// names, language, profiles, the device watcher and the first connect, which
// runs on the worker thread so the window paints at once.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 1390;
    static constexpr int kHeight = 850;
    // Presses and moves this close to the top edge drag the window.
    static constexpr int kDragBandPx = 36;

    // Null arguments mean the instances; the keyboard views and the pages
    // get the same ones.
    explicit MainWindow(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                        ProfileManager *profiles = nullptr, SignalObject *hub = nullptr);
    ~MainWindow() override;

    static QString softwareName();
    static QString softwareVersion();
    // The model stored in the settings file when it has a layout, else 0.
    static int storedKeyboardModel();

    // Shows the views of the model in the board id's top byte, when that
    // model has a layout and is not the one shown; the settings file keeps
    // the model shown last.
    void updateKeyboardLayout(int boardId);
    int shownKeyboardModel() const;

    // "Board id|serial|version" texts of the title, in that order.
    static QStringList boardInfoTexts(const STU_BoardInfo2 &info);
    // "<name>---<texts joined by |>".
    static QString deviceTitle(const QStringList &infoTexts);

signals:
    void changeProfile(int id);

public slots:
    void changeProfileSlot(int id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    // The keyboard's reports and its interfaces coming and going.
    void onDeviceInfo(const QVariant &varData);
    void onKeyboardName(const QString &name);
    void onInitDevice(bool failed);
    void onSysModeInfo(int mode);
    void onDeviceArrived(const QString &path);
    void onDeviceRemoved(const QString &path);

private:
    void initUI();
    void initLeftWidget();
    void initKeyboardWidget();
    void initMenuWidget();
    void initConnect();
    void loadProfileList();
    void registerHidDevice();
    void retranslateUi();

    void showNotConnected();
    void showStatus(const QString &text);
    void showModelViews(int model);
    // Writes the profile being edited to its file; used on every way out.
    void saveCurrentProfile();

    KeyboardAction *m_worker;
    ProfileManager *m_profiles;
    SignalObject *m_hub;
    KeyboardViewFactory m_views;

    QWidget *m_leftWgt = nullptr;
    QLabel *m_logoLabel = nullptr;
    ScrollLabel *m_statusLabel = nullptr;
    bool m_statusNotConnected = true;
    QLabel *m_profileTitleLabel = nullptr;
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

    // Names (without ".kb") of the profiles listed, in listing order.
    QStringList m_profileNames;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
