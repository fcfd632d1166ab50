#include "StartupProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

void StartupProbe::installFromEnvironment(QWidget *window)
{
    const QString path = qEnvironmentVariable("TANDRY_SCREENSHOT");
    const bool report = qEnvironmentVariableIntValue("TANDRY_REPORT_FIRST_PAINT") != 0;
    if (path.isEmpty() && !report)
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("TANDRY_SCREENSHOT_DELAY_MS", &ok);
    if (!ok || delay < 0)
        delay = kDefaultScreenshotDelayMs;
    new StartupProbe(window, path, delay, report);
}

StartupProbe::StartupProbe(QWidget *window, const QString &screenshotPath, int screenshotDelayMs,
                           bool reportFirstPaint)
    : QObject(window)
    , m_window(window)
    , m_screenshotPath(screenshotPath)
    , m_screenshotDelayMs(screenshotDelayMs)
    , m_reportFirstPaint(reportFirstPaint)
{
    window->installEventFilter(this);
}

bool StartupProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_painted && watched == m_window && event->type() == QEvent::Paint) {
        m_painted = true;
        // The children paint in the same pass; report once it is over.
        QTimer::singleShot(0, this, &StartupProbe::firstPainted);
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::firstPainted()
{
    m_window->removeEventFilter(this);
    if (m_reportFirstPaint) {
        std::printf("tandry-first-paint rss_kb=%ld\n", residentKb());
        std::fflush(stdout);
        QCoreApplication::exit(0);
        return;
    }
    QTimer::singleShot(m_screenshotDelayMs, this, &StartupProbe::takeScreenshot);
}

void StartupProbe::takeScreenshot()
{
    const bool written = m_window && m_window->grab().save(m_screenshotPath);
    if (written)
        std::printf("Screenshot of the window written to %s\n", qPrintable(m_screenshotPath));
    else
        std::fprintf(stderr, "Could not write the screenshot to %s\n", qPrintable(m_screenshotPath));
    std::fflush(stdout);
    QCoreApplication::exit(written ? 0 : 1);
}
