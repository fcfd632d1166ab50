#pragma once

#include "FirmwareOutcome.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class Downloader;
class KB2FirmwareDevelop;
class KeyboardAction;
class OnlineUpdate;
class SignalObject;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

// The settings window: language, polling rate, the software update (the
// Update program), the keyboard's firmware version, firmware from a local
// ".bin" file or from the update server, and the factory reset.
//
// The main window keeps one of these: it creates it on first use, connects
// sigStartUpdate and sigEndUpdate to its firmware-update-running flag, and
// calls present() each time the user opens it. Closing only hides it, so a
// transfer goes on behind it.
//
// Every firmware transfer that sigStartUpdate announced ends with
// sigEndUpdate: complete, failed (the transfer's failure text is shown), or
// given up by the watchdog. A transfer that reports progress after the
// watchdog gave it up is announced again.
class IAPFirmwareWindow : public QWidget
{
    Q_OBJECT

public:
    // Why the window opens; the boot flag of the constructor.
    enum BootFlag {
        FromSettings = 0,   // the settings button
        FromBootloader = 1, // the keyboard runs only its bootloader
        FromNewFirmware = 2 // the server offers newer firmware for a working keyboard
    };

    // (parent, caption, start folder, filter) -> chosen path, empty when cancelled.
    using OpenFileDialog =
        std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    // `firmwareVersion` is the keyboard's version text without its "V".
    // Null services mean the instances.
    IAPFirmwareWindow(QWidget *parent, const QString &firmwareVersion, int bootFlag,
                      KeyboardAction *worker = nullptr, SignalObject *hub = nullptr,
                      OnlineUpdate *online = nullptr);
    ~IAPFirmwareWindow() override;

    // Takes the keyboard's version and the reason anew, then shows the
    // window and brings it to the front.
    void present(const QString &firmwareVersion, int bootFlag);
    // The keyboard now runs this firmware (a read-out after a flash or a
    // replug); the window need not be shown.
    void setFirmwareVersion(const QString &firmwareVersion);
    // Its full size where the screen's available area holds it, else that
    // area, its rows scrolling below the band with the close button.
    void fitToScreen(const QRect &available);

    void setOpenFileDialog(OpenFileDialog dialog);

    // True from the start of a transfer until its end (or the watchdog).
    bool isUpdateRunning() const { return m_updateRunning; }
    // The last transfer ended with the keyboard flashed and restarting
    // into the new firmware.
    bool lastUpdateSucceeded() const { return m_updateSucceeded; }
    const QTimer &watchdog() const { return m_watchdog; }
    // "hh:mm:ss text" for every transfer message, chosen file and read failure.
    QStringList notes() const { return m_notes; }

signals:
    void sigStartUpdate();
    void sigEndUpdate();

public slots:
    void closeBtnClicked();
    void updateRateOfReturn(int index);
    void updateFailed();

    // The transfer's reports; queued from its thread. A message is noted; its
    // outcome, which follows it, decides whether the transfer failed.
    void onNotifyProgress(int value);
    void onNotifyMessage(const QString &text);
    void onNotifyOutcome(FirmwareOutcome outcome);

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTitleBar();
    QWidget *buildLanguageSwitch();
    QLayout *buildUpgradeColumn();
    void connectActions();
    // Texts set now and again on a language change.
    QLabel *translatedLabel(const char *text);
    void translateButton(QAbstractButton *button, const char *text);
    void retranslateUi();

    void applyVersionState();
    void chooseFile();
    void localUpdate();
    void onlineUpdate();
    void onImageDownloaded();
    void startTransfer(const QByteArray &image);
    void endTransfer();
    // The status line from an untranslated text and what follows it, kept
    // to be shown again in the language the user switches to; translated
    // under this window's context unless another is given.
    void setStatus(const QByteArray &source, const QString &suffix = QString(), const char *context = nullptr);
    // The status line's tool tip: the version offered and its notes.
    void setStatusNote();
    void showFailure(const QByteArray &text, const char *context = nullptr);
    void showProgress(int value);
    void updateButtons();
    void factoryReset();
    void startUpdateProgram();
    void switchLanguage(int id);
    void addNote(const QString &text);

    QString m_firmwareVersion;
    int m_bootFlag = FromSettings;
    QPoint m_dragOffset;
    bool m_dragging = false;

    KeyboardAction *m_worker;
    SignalObject *m_hub;
    OnlineUpdate *m_online;
    std::shared_ptr<KB2FirmwareDevelop> m_firmware;
    QTimer m_watchdog;
    QPointer<Downloader> m_downloader;
    // The digest of the image being downloaded, as offered when the
    // download began: a later check empties the online values.
    QString m_downloadMd5;
    // The status line tells the outcome of what the user started; a
    // background check leaves it until the user starts something else or
    // opens the window again.
    bool m_statusHeld = false;
    OpenFileDialog m_openFileDialog;

    QString m_chosenFile;
    bool m_updateRunning = false;
    bool m_updateSucceeded = false;
    QStringList m_notes;

    std::unique_ptr<QButtonGroup> m_languageGroup;
    QComboBox *m_rateCombo = nullptr;
    QLabel *m_softwareVersionLabel = nullptr;
    QLabel *m_firmwareVersionLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_percentLabel = nullptr;
    QLabel *m_filePathLabel = nullptr;
    QPushButton *m_chooseBtn = nullptr;
    QPushButton *m_localUpdateBtn = nullptr;
    QPushButton *m_onlineUpdateBtn = nullptr;
    QToolButton *m_checkUpdateBtn = nullptr;
    QToolButton *m_resetBtn = nullptr;
    QLabel *m_statusLabel = nullptr;
    QByteArray m_statusSource;
    QString m_statusSuffix;
    const char *m_statusContext = nullptr;
    QToolButton *m_closeBtn = nullptr;
    QScrollArea *m_bodyScroll = nullptr;

    QList<QPair<QAbstractButton *, const char *>> m_buttonTexts;
    QList<QPair<QLabel *, const char *>> m_labelTexts;
};
