// Registration and running of the scenes, and what they share.

#include "Gallery.h"
#include "GalleryProgram.h"

#include "GlobalState.h"
#include "KeyType.h"
#include "LanguageManager.h"
#include "ProgramStart.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <map>

namespace {

struct SceneEntry {
    void (*render)();
    gallery::Pass pass;
};

// Filled by the scene files' static objects, before main() runs.
std::map<std::string, SceneEntry> &registry()
{
    // Built on first use, so a Scene object can register from any file, whichever file's static
    // objects are constructed first.
    static std::map<std::string, SceneEntry> all;
    return all;
}

// State shared by the functions below. runScene() sets the language, suffix and sink for each
// scene, while userTexts and settleScale carry over from one scene to the next.
struct Run {
    QString language = QStringLiteral("zh");
    bool suffixed = true;
    const gallery::Sink *sink = nullptr;
    QStringList userTexts;
    double settleScale = 1.0;
};

Run &run()
{
    static Run current;
    return current;
}

} // namespace

namespace gallery {

Scene::Scene(const char *name, void (*render)(), Pass pass)
{
    // insert() keeps an entry that is already there: a second scene with the same name is dropped
    // without notice.
    registry().insert({name, SceneEntry{render, pass}});
}

// Runs the event loop instead of sleeping, so timers, animations and painting go on meanwhile.
// With a scale of 0.5, settle(400) lasts 200 ms.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms * run().settleScale), &loop, &QEventLoop::quit);
    loop.exec();
}

// Checks about every 10 ms, and before looking at the deadline, so a condition that already holds
// returns true at once. The timeout is not changed by the settle scale.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Leaves the widget shown afterwards; hiding or deleting it is up to the scene. Outside runScene()
// there is no sink, and nothing is handed on.
void save(QWidget *widget, const QString &name)
{
    widget->show();
    settle();
    // A text that changed just now (a keyboard answering in the background)
    // is laid out before the window next paints: so before it is looked at.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString full = run().suffixed ? name + QLatin1Char('-') + run().language : name;
    if (run().sink)
        (*run().sink)(widget, full);
}

// Has no parent, so the caller deletes it. The style is tied to the object name to keep the
// background off the child widgets.
QWidget *panel(const QString &background)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("galleryPanel"));
    w->setStyleSheet(QStringLiteral("QWidget#galleryPanel{background:%1;}").arg(background));
    w->setAttribute(Qt::WA_StyledBackground);
    return w;
}

QString language() { return run().language; }

bool english() { return run().language == QLatin1String("en"); }

void userTyped(const QString &text)
{
    if (!run().userTexts.contains(text))
        run().userTexts.append(text);
}

QStringList userTexts() { return run().userTexts; }

void setSettleScale(double scale) { run().settleScale = scale; }

// Comes out sorted by name, as the map holds it, not in order of registration.
std::vector<SceneInfo> scenes()
{
    std::vector<SceneInfo> all;
    for (const auto &entry : registry())
        all.push_back({entry.first, entry.second.pass});
    return all;
}

void installProgramLook()
{
    ProgramStart::installFont();
    qApp->setStyleSheet(ProgramStart::styleSheet());
    LanguageManager::instance()->setTranslationFolder(QStringLiteral(TANDRY_LANG_DIR));
    if (g_keyNameMap.isEmpty())
        initKeyNameMap();
}

bool runScene(const std::string &name, const QString &lang, const Sink &sink)
{
    const auto found = registry().find(name);
    if (found == registry().end())
        return false;
    const bool once = found->second.pass == Pass::Once;
    Run &current = run();
    current.language = once ? QStringLiteral("zh") : lang;
    current.suffixed = !once;
    current.sink = &sink;

    // A folder of its own, beside which the program would run.
    QTemporaryDir work;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(work.path());
    copyLogo();
    // english() reads the run's language, so that has to be set before this.
    LanguageManager::instance()->setLanguage(english() ? QStringLiteral("English")
                                                       : QStringLiteral("Chinese"));
    settle();

    found->second.render();

    LanguageManager::instance()->resetForTests();
    resetGlobalStateForTests();
    // Has to happen before the function ends, when `work` deletes the folder the scene ran in.
    QDir::setCurrent(oldCurrent);
    current.sink = nullptr;
    return true;
}

} // namespace gallery
