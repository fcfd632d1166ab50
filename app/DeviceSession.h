#pragma once

#include "KB2Records.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QDeadlineTimer>
#include <QList>

#include <functional>

class KeyboardAction;
class OnlineUpdate;
class ProfileManager;
class SignalObject;
class QTimer;

// The keyboard as the main window follows it, without widgets: the first
// connect, the interfaces that arrive (probed, the first that answers
// reconnected), the read-out of a keyboard that answered, its removal, the
// question for a keyboard in its bootloader, the two online firmware checks
// and the failures the user would otherwise not see. It talks to the device
// worker and the online check and says by signal what the window is to show
// or ask; the window shows, asks and hands the answers back. Nothing here
// waits on the keyboard: the worker connects and answers by signal.
// GUI thread.
class DeviceSession : public QObject
{
    Q_OBJECT

public:
    // Why the firmware window is wanted.
    enum class FirmwareOffer {
        Bootloader, // the keyboard runs only its bootloader and the user agreed
        Newer       // the server offers firmware newer than the keyboard's
    };
    Q_ENUM(FirmwareOffer)

    // The keyboard's interfaces present now.
    using PresentPaths = std::function<QStringList()>;

    // Null arguments mean the instances.
    explicit DeviceSession(QObject *parent = nullptr, KeyboardAction *worker = nullptr,
                           ProfileManager *profiles = nullptr, SignalObject *hub = nullptr,
                           OnlineUpdate *online = nullptr);

    // Where the end of a firmware update looks for interfaces that arrived
    // during it; by default the worker's enumeration.
    void setPresentPaths(PresentPaths paths);

    // Draws the bytes the connect request carries, follows the worker and
    // the online check, and connects in the background; without a keyboard
    // the session waits for one to arrive. Once.
    void start();

    // The window title now, in the language of now.
    QString title() const;
    // The last keyboard's firmware version (kept after a removal).
    QString firmwareVersion() const { return m_firmwareVersion; }
    // True between a firmware update's start and end.
    bool isFirmwareUpdating() const { return m_firmwareUpdating; }
    // True while a keyboard running its application is open: what is sent
    // reaches it.
    bool keyboardReady() const;

    // "Board id", "serial" and "version" texts of the title, in that order.
    static QStringList boardInfoTexts(const STU_BoardInfo2 &info);
    // "<program name>---<texts joined by |>".
    static QString deviceTitle(const QStringList &infoTexts);
    // The keyboard's firmware version: its version text after the first "V"
    // (all of it without one), trimmed.
    static QString firmwareVersionOf(const STU_BoardInfo2 &info);

public slots:
    // An interface of the keyboard came or went (the device watcher).
    void onDeviceArrived(const QString &path);
    void onDeviceRemoved(const QString &path);
    // The user's answer to bootModeQuestion: only an explicit No declines.
    void answerBootMode(bool declined);
    // The firmware window started or ended a transfer.
    void onFirmwareUpdateStarted();
    // `flashed`: the keyboard took the new firmware and restarts into it;
    // its interfaces arrive anew.
    void onFirmwareUpdateEnded(bool flashed = false);
    // Reads the open keyboard out again without the popup (the factory
    // reset, queued behind it); a failure is told.
    void readOutAgain();
    // The user's Retry of retryOffered: the connect, or the read-out, again.
    void retry();
    // Pauses before each repeated connect, in order; the list's length is
    // the number of repeats before Retry is offered.
    void setConnectRetryPauses(const QList<int> &pausesMs);

signals:
    // The status line: the keyboard's name, or a note about it.
    void statusChanged(const QString &text);
    void titleChanged(const QString &title);
    // The reading popup shown while the read-out runs, hidden after it.
    void readingShown(bool shown);
    // A keyboard in its bootloader: the window asks the user and answers
    // with answerBootMode().
    void bootModeQuestion(const QString &title, const QString &text);
    // The firmware window is to be opened.
    void firmwareOffered(DeviceSession::FirmwareOffer offer);
    // A failure the user would not see otherwise; `replace` puts it in place
    // of such a toast still shown.
    void failureToast(const QString &text, bool replace);
    // A keyboard told its board id: the window shows its model.
    void boardIdentified(int boardId);
    // A keyboard answered on an arrived interface and is being opened: no
    // profile is current any more.
    void keyboardFound();
    // The open keyboard was removed and closed: no keyboard is connected.
    void keyboardRemoved();
    // An exchange with the open keyboard failed because it is gone; it is
    // closed. It may be back on the same nodes already, which a watcher
    // that compares lists would not report: what is present is to be
    // reported as arrived again.
    void keyboardLost();
    // The status line is to show `note` with a Retry button (retry());
    // the next statusChanged takes Retry away.
    void retryOffered(const QString &note);

private:
    // What the title shows.
    enum class TitleState {
        Program, // no keyboard answered yet
        Device,  // the last keyboard's information
        Removed  // the open keyboard was removed
    };
    // Which of the two firmware checks an answer belongs to.
    enum class FirmwareCheck {
        None,
        ReadOut,   // asked when the keyboard answered: may offer an update
        EndOfSweep // asked when the read-out ended: a log line only
    };

    void onConnected(int result);
    void onDeviceInfo(const QVariant &varData);
    void onKeyboardName(const QString &name);
    void onInitDevice(bool failed);
    void onDeviceVerified(const QString &path, bool answered);
    void onDeviceReconnected(int result);
    void onDeviceLost(const QString &path);
    // The first connect, or one of its repeats.
    void connectNow();
    enum class RetryWhat { Nothing, Connect, ReadOut };
    void offerRetry(RetryWhat what, const QString &note);
    void onRequestFailed(int requestType, int command, int failure);
    void onFirmwareDocument();
    void onNewFirmware();

    // Shows the keyboard that answered and reads it out (unless it runs its
    // bootloader), then asks for newer firmware.
    void takeBoard(const STU_BoardInfo2 &info);
    // A keyboard is in use, or being probed or opened: arrivals wait.
    bool keyboardBusy() const;
    // The open keyboard is gone: closed, and the window back to "not
    // connected".
    void keyboardGone();
    // A keyboard that went while calibrating is told to stop when it comes
    // back: one that stayed powered is still calibrating.
    void endCalibrationLeftOn(const STU_BoardInfo2 &info);
    void setTitle(TitleState state);
    void requestFirmwareCheck(FirmwareCheck check);

    KeyboardAction *m_worker;
    ProfileManager *m_profiles;
    SignalObject *m_hub;
    OnlineUpdate *m_online;
    PresentPaths m_presentPaths;
    bool m_started = false;

    STU_BoardInfo2 m_boardInfo;
    TitleState m_titleState = TitleState::Program;
    QString m_firmwareVersion;
    bool m_bootloader = false;
    bool m_readingOut = false;
    // A keyboard in its bootloader waits for the user's answer.
    bool m_bootQuestionOpen = false;
    STU_BoardInfo2 m_bootBoard;
    // The first connect has not answered yet; interfaces that arrive
    // meanwhile wait for its result (a probe would close the keyboard that
    // the connect opens).
    bool m_connectPending = false;
    QStringList m_arrivalsDuringConnect;
    bool m_reconnectPending = false;
    // A connect or reconnect opened the keyboard, and no removal or loss
    // has been seen since. Replies handled while it is false were sent by
    // a keyboard that has gone since: they are not shown.
    bool m_keyboardTaken = false;
    // Arrived interfaces being probed by the worker.
    int m_pendingVerifies = 0;
    bool m_firmwareUpdating = false;
    // An interface arrived while a firmware transfer ran.
    bool m_arrivalDuringUpdate = false;
    // Until then, a keyboard answering from its bootloader is one still
    // restarting after a good flash: nothing is asked, no failure told.
    QDeadlineTimer m_restartAfterFlash{0};
    FirmwareCheck m_firmwareCheck = FirmwareCheck::None;

    // What Retry does.
    RetryWhat m_retry = RetryWhat::Nothing;
    QList<int> m_connectRetryPausesMs{250, 500, 1000};
    // Repeats of the connect made since the last one asked for.
    int m_connectRepeats = 0;
    QTimer *m_connectRetryTimer = nullptr;
    bool m_calibrationLeftOn = false;
    STU_BoardInfo2 m_calibratingBoard;
};
