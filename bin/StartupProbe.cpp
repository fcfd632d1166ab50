/*
 * Watches the main window's paint events and, as the environment asks, prints resident memory or
 * saves a screenshot, then ends the event loop. The probe is a child of the window and filters
 * events of the whole application. Its flags let each stage fire once: the first paint leads to
 * firstPainted(), and a paint after readOutEnded() leads to readOutPainted(). A report takes
 * precedence over a screenshot when both are requested.
 */
#include "StartupProbe.h"

#include <QApplication>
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
    // Reads until an empty result, because files in /proc report size 0 and a size-based end test
    // would stop at once. A blank line still holds its newline. "VmRSS:  51200 kB" gives 51200.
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
    Report report = Report::None;
    // The read-out report is tested first, since it includes the first-paint line; with both
    // variables set it wins.
    if (qEnvironmentVariableIntValue("TANDRY_REPORT_READOUT") != 0)
        report = Report::ReadOut;
    else if (qEnvironmentVariableIntValue("TANDRY_REPORT_FIRST_PAINT") != 0)
        report = Report::FirstPaint;
    if (path.isEmpty() && report == Report::None)
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("TANDRY_SCREENSHOT_DELAY_MS", &ok);
    // Unset, non-numeric and negative values fall back to the default; 0 is accepted.
    if (!ok || delay < 0)
        delay = kDefaultScreenshotDelayMs;
    // Owned by the window, which also lets of() find it among the direct children.
    new StartupProbe(window, path, delay, report);
}

StartupProbe::StartupProbe(QWidget *window, const QString &screenshotPath, int screenshotDelayMs, Report report)
    : QObject(window)
    , m_window(window)
    , m_screenshotPath(screenshotPath)
    , m_screenshotDelayMs(screenshotDelayMs)
    , m_report(report)
{
    // Any widget of the window: a key or a bar that covers its rectangle
    // paints without the window behind it.
    qApp->installEventFilter(this);
}

StartupProbe *StartupProbe::of(QWidget *window)
{
    return window ? window->findChild<StartupProbe *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void StartupProbe::readOutEnded() { m_readOutEnded = true; }

bool StartupProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window) {
        // The children paint in the same pass; report once it is over.
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, &StartupProbe::firstPainted);
        } else if (m_readOutEnded && !m_readOutPainted && m_report == Report::ReadOut) {
            // If the read-out ended before the first paint, that paint counts only as the first;
            // this branch needs a later one.
            m_readOutPainted = true;
            QTimer::singleShot(0, this, &StartupProbe::readOutPainted);
        }
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::firstPainted()
{
    if (m_report != Report::None) {
        std::printf("tandry-first-paint rss_kb=%ld\n", residentKb());
        // Standard output to a pipe is block-buffered; without the flush a reader timing this line
        // would get it late.
        std::fflush(stdout);
        if (m_report == Report::FirstPaint)
            QCoreApplication::exit(0);
        // In ReadOut mode the event filter stays installed to catch the second paint.
        return;
    }
    qApp->removeEventFilter(this);
    QTimer::singleShot(m_screenshotDelayMs, this, &StartupProbe::takeScreenshot);
}

void StartupProbe::readOutPainted()
{
    qApp->removeEventFilter(this);
    std::printf("tandry-readout-shown rss_kb=%ld\n", residentKb());
    std::fflush(stdout);
    QCoreApplication::exit(0);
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
