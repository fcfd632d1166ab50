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
class StartupProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultScreenshotDelayMs = 3000;

    // Watches the window when either variable is set; does nothing else.
    static void installFromEnvironment(QWidget *window);

    StartupProbe(QWidget *window, const QString &screenshotPath, int screenshotDelayMs,
                 bool reportFirstPaint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void firstPainted();
    void takeScreenshot();

    QPointer<QWidget> m_window;
    QString m_screenshotPath;
    int m_screenshotDelayMs;
    bool m_reportFirstPaint;
    bool m_painted = false;
};
