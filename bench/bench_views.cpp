// The keyboard views under the program's style sheet and font:
//
//   views_one_model_ms      the four views of the 104-key model built and its
//                           layer-0 view shown (laid out, polished, painted),
//                           as when a model is first shown; median of 5
//   views_one_model_rss_mb  what that adds to the resident set, after another
//                           model has been shown once (shared sheets, fonts
//                           and pixmaps already loaded)
//   views_all_ms            all 96 views (24 models x 4 layers) built, as a
//                           start-up that built every model would

#include "KeyType.h"
#include "KeyboardBaseWgt.h"
#include "KeyboardViewFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kShownModel = 0;
constexpr int kWarmUpModel = 15;
constexpr int kRuns = 5;

double residentMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1.0;
}

// Builds a model's views the way the keyboard area does and shows layer 0.
void showModel(KeyboardViewFactory &factory, int model)
{
    KeyboardBaseWgt *layer0 = factory.show(model).first();
    layer0->show();
    layer0->repaint();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QApplication::setFont(QFont(QStringLiteral("HarmonyOS Sans SC Light"), 12));
    QFile sheet(QStringLiteral(":/Resource/style.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_views: no style sheet\n");
        return 1;
    }
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    initKeyNameMap();

    {
        KeyboardViewFactory warmUp;
        showModel(warmUp, kWarmUpModel);
    }

    double rssMb = 0;
    std::vector<qint64> oneModelMs;
    for (int run = 0; run < kRuns; ++run) {
        KeyboardViewFactory factory;
        const double before = residentMb();
        QElapsedTimer timer;
        timer.start();
        showModel(factory, kShownModel);
        oneModelMs.push_back(timer.elapsed());
        if (run == 0)
            rssMb = residentMb() - before;
    }
    std::sort(oneModelMs.begin(), oneModelMs.end());

    QElapsedTimer timer;
    timer.start();
    {
        KeyboardViewFactory factory;
        for (int model : KeyboardViewFactory::modelIds())
            factory.views(model);
        const qint64 allMs = timer.elapsed();
        std::printf("views_one_model_ms: %lld\n", static_cast<long long>(oneModelMs[kRuns / 2]));
        std::printf("views_one_model_rss_mb: %.1f\n", rssMb);
        std::printf("views_all_ms: %lld\n", static_cast<long long>(allMs));
    }
    return 0;
}
