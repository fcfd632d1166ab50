#pragma once

#include "UpdateOptions.h"

#include <QCryptographicHash>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class Downloader;
class ProcessControl;
class ProgramReplacement;
class StartWatch;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

// The Update program's window: checks the update server for a newer Tandry
// and, when the user asks, ends the Tandry of this folder, downloads the new
// program file into "cache", puts it in place once it is complete and
// verified, starts it and quits once it has shown that it runs. A new
// program that does not run is replaced by the previous one again. Every
// failure is shown with a retry, and any ending that leaves no newer Tandry
// in place (a failure, the window closed) starts the ended Tandry again.
// Nothing waits in the event loop's thread. Paths are resolved against the
// working directory.
class Update : public QWidget
{
    Q_OBJECT

public:
    explicit Update(const UpdateOptions &options = UpdateOptions(), QWidget *parent = nullptr);
    ~Update() override;

    // True when dotted version `latest` is newer than `current`.
    static bool isNewVersion(const QString &latest, const QString &current);

    // One tick of the dot timer.
    void advanceDots();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // What the window shows in each state.
    enum class Retry {
        None,
        Check,
        Update
    };
    void showChecking();
    void showNotice(const QString &text);
    void showAvailable(const QString &current, const QString &latest);
    void showStopping();
    void showDownloading();
    void showReceived(qint64 received, qint64 total);
    void showFailure(const QString &text, Retry retry);
    void showRestarting();

public slots:
    void closeBtnClicked();
    void updateBtnClicked();
    bool moveFileWithDelete(QString sourceFilePath, QString destinationFilePath);
    bool launchApplication(QString programPath, QStringList arguments);
    bool closeApplication(QString programName);

private:
    // Where the update stands; what closing the window must still do
    // follows from it.
    enum class Phase {
        Idle,        // nothing of Tandry's is touched
        Stopping,    // Tandry is being ended
        Downloading, // the new program file is on its way
        Proving,     // the new program runs, its backup is kept
    };

    void initFrameWgt();
    void initTitleWgt();
    void initContentWgt();
    void setStatus(const QString &text);
    void checkUpdate();
    void parseVersionJson();
    void onTandryStopped();
    void downloadProgram();
    void installUpdate();
    void onNewProgramProven();
    void rollBack(const QString &text);
    void failInstall(const QString &text);
    void restartIfEnded();
    void requestClose();
    void quitOnce();
    QString programPath() const;
    Downloader *newDownloader(const QString &fileName, Downloader *&slot);

    QWidget *m_frameWgt = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QToolButton *m_closeBtn = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_dotLabel = nullptr;
    QToolButton *m_updateBtn = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_receivedLabel = nullptr;
    QTimer m_dotTimer;
    int m_dotCount = 0;
    QString m_programName;
    QString m_currentVersion;
    QString m_latestVersion;
    QPoint m_dragOffset;

    UpdateOptions m_options;
    QString m_serverBase;
    // The document's digest of the program file, when it gives one.
    bool m_hasDigest = false;
    QCryptographicHash::Algorithm m_digestAlgorithm = QCryptographicHash::Sha256;
    QString m_digest;
    Retry m_retry = Retry::None;
    Phase m_phase = Phase::Idle;
    bool m_closing = false;
    bool m_quit = false;
    bool m_tandryEnded = false; // ended by us and not started again yet
    qint64 m_startedPid = 0;    // of the last launchApplication
    Downloader *m_versionDownloader = nullptr;
    Downloader *m_programDownloader = nullptr;
    ProcessControl *m_processControl = nullptr;
    StartWatch *m_startWatch = nullptr;
    std::unique_ptr<ProgramReplacement> m_replacement;
};
