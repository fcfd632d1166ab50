#pragma once

#include "UpdateOptions.h"

#include <QCryptographicHash>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class Downloader;
class ProgramReplacement;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

// The Update program's window: checks the update server for a newer Tandry
// and, when the user asks, ends Tandry, downloads the new program file into
// "cache", puts it in place once it is complete and verified, starts it and
// quits. Every failure is shown with a retry, and a Tandry it ended is
// started again. Paths are resolved against the working directory.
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

    // What the window shows in each state.
    enum class Retry {
        None,
        Check,
        Update
    };
    void showChecking();
    void showNotice(const QString &text);
    void showAvailable(const QString &current, const QString &latest);
    void showDownloading();
    void showFailure(const QString &text, Retry retry);
    void showRestarting();

public slots:
    void closeBtnClicked();
    void updateBtnClicked();
    bool moveFileWithDelete(QString sourceFilePath, QString destinationFilePath);
    bool launchApplication(QString programPath, QStringList arguments);
    bool closeApplication(QString programName);

private:
    void initFrameWgt();
    void initTitleWgt();
    void initContentWgt();
    void checkUpdate();
    void parseVersionJson();
    void installUpdate();
    void failInstall(const QString &text);
    void restartIfEnded();
    Downloader *newDownloader(const QString &fileName, Downloader *&slot);

    QWidget *m_frameWgt = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QToolButton *m_closeBtn = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_dotLabel = nullptr;
    QToolButton *m_updateBtn = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QTimer m_dotTimer;
    int m_dotCount = 0;
    QTimer m_quitTimer;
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
    bool m_tandryEnded = false; // ended by us and not started again yet
    Downloader *m_versionDownloader = nullptr;
    Downloader *m_programDownloader = nullptr;
    std::unique_ptr<ProgramReplacement> m_replacement;
};
