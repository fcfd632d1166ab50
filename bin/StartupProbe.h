#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Development aids, off unless their environment variables are set:
//
//   TANDRY_SCREENSHOT=<file.png>   writes the main window's picture to that
//                                  file TANDRY_SCREENSHOT_DELAY_MS (default
//                                  3000) after its first paint, then quits:
//                                  exit code 0, or 1 when it was not written
//   TANDRY_REPORT_FIRST_PAINT=1    prints "tandry-first-paint rss_kb=<n>" on
//                                  standard output once the window has been
//                                  painted the first time, then quits
//   TANDRY_REPORT_READOUT=1        prints that line too, but quits only once
//                                  the window painted after the keyboard's
//                                  read-out ended (readOutEnded()), after
//                                  printing "tandry-readout-shown rss_kb=<n>"
class StartupProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultScreenshotDelayMs = 3000;

    // Watches the window when either variable is set; does nothing else.
    static void installFromEnvironment(QWidget *window);

    enum class Report {
        None,
        FirstPaint, // then quit
        ReadOut     // the first paint, then the first paint after the read-out; then quit
    };

    StartupProbe(QWidget *window, const QString &screenshotPath, int screenshotDelayMs, Report report);

    // The probe of the window, if one watches it.
    static StartupProbe *of(QWidget *window);

    // The keyboard's read-out ended: the next paint of the window shows it.
    void readOutEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void firstPainted();
    void readOutPainted();
    void takeScreenshot();

    QPointer<QWidget> m_window;
    QString m_screenshotPath;
    int m_screenshotDelayMs;
    Report m_report;
    bool m_painted = false;
    bool m_readOutEnded = false;
    bool m_readOutPainted = false;
};
