// Builds the Rebrand output of an application folder as the program's Rebrand command does (its
// runme patched by running that folder's own program), into OutVTL of $HOME's documents folder,
// and prints the output folder; standard error gets the steps and the build's milliseconds.
//   vantrel-rebrand-folder APP_DIR TITLE
#include "brand/rebrand_build.h"
#include "config/directories.h"
#include "config/settings.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <exception>

using namespace vantrel;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantrel-rebrand-folder APP_DIR TITLE\n");
        return 2;
    }
    const QString app = QString::fromLocal8Bit(argv[1]);
    const QString runme = app + QStringLiteral("/runme");
    try {
        AppSettings settings{runme};
        settings.ExtractConfigIni();
        settings.ResetBrandIni();
        BrandValues values;
        if (!ReadBrandValues(settings, values)) {
            std::fprintf(stderr, "the folder's settings cannot be read\n");
            return 1;
        }
        values.title = QString::fromLocal8Bit(argv[2]);
        WriteBrandValues(settings, values);
        // The build's own time, as the Rebrand command in the running window takes it (without this
        // helper's start), for the benchmark.
        const auto started = std::chrono::steady_clock::now();
        BuildRebrandedCopy(values, {runme, app, TSysKit::WorkDirOf(runme), settings.BrandIniFile(), {}, {}},
                           [](const QString& step) { std::fprintf(stderr, "%s\n", qPrintable(step)); });
        std::fprintf(stderr, "build: %.3f ms\n",
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(RebrandOutputDir()));
    return 0;
}
