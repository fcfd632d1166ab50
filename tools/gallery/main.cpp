// gallery <folder> [scene...]: one PNG per saved widget of every scene (or
// of the scenes named), with the program's font and style sheet, in Chinese
// and in English. Run under QT_QPA_PLATFORM=offscreen with QT_FONT_DPI=96
// (the offscreen screen says 100 dpi, which is 104 %); add
// QT_SCREEN_SCALE_FACTORS=2 (or 1.25, 1.5) for other scales.

#include "Gallery.h"

#include "ProgramStart.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    ProgramStart::enableHighDpiScaling();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gallery <output folder> [scene...]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "gallery: cannot create %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::string> named(argv + 2, argv + argc);
    std::vector<gallery::SceneInfo> wanted;
    for (const gallery::SceneInfo &scene : gallery::scenes()) {
        if (named.empty() || std::find(named.begin(), named.end(), scene.name) != named.end())
            wanted.push_back(scene);
    }
    if (wanted.size() < named.size()) {
        std::fprintf(stderr, "gallery: unknown scene among those named\n");
        return 2;
    }

    gallery::installProgramLook();
    int failures = 0;
    const gallery::Sink writePng = [&](QWidget *widget, const QString &name) {
        const QString path = out.absoluteFilePath(name + QStringLiteral(".png"));
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    };
    for (const gallery::SceneInfo &scene : wanted) {
        gallery::runScene(scene.name, QStringLiteral("zh"), writePng);
        if (scene.pass == gallery::Pass::EachLanguage)
            gallery::runScene(scene.name, QStringLiteral("en"), writePng);
    }
    return failures == 0 ? 0 : 1;
}
