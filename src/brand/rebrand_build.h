#pragma once

#include "brand_values.h"

#include <functional>

namespace vantrel {

class AppSettings;

// "OutVTL" in the user's documents folder, created when missing.
QString RebrandOutputDir();
// The program's default icon and splash picture for a copy (RES_CD, RES_CDSPLASH), written into
// the work directory as CD.ico and CDSplash.png; their paths.
QString DefaultBrandIcon(const QString& program, const QString& workDir);
QString DefaultBrandSplash(const QString& program, const QString& workDir);

// Brand.ini as the dialog filled it in: the three paths and the title in double quotes.
void WriteBrandValues(AppSettings& settings, const BrandValues& values);
// Reads Brand.ini into the values; false when its port is no whole number.
bool ReadBrandValues(const AppSettings& settings, BrandValues& values);

struct RebrandSources {
    QString program;   // the executable that is copied and that runs the patching commands
    QString appDir;    // the installation beside it: bin, data
    QString workDir;   // where the default pictures go
    QString brandIni;  // becomes the copy's settings
    // The running database server of the installation, when it serves: its settings file and
    // socket. Its files are then copied by a hot backup, which needs no recovery and loses no
    // committed row; without it they are copied as they lie.
    QString myIni;
    QString databaseSocket;
};

// Builds the output folder anew: runme patched with the splash picture, icon and settings, the
// autorun file, bin, the database files when the installation has them, an empty www. Each step
// is named to the caller first. Raises when the program, runme or autorun.inf cannot be read or
// written; the other steps go on past their errors.
void BuildRebrandedCopy(const BrandValues& values, const RebrandSources& sources,
                        const std::function<void(const QString& step)>& stepStarts);

} // namespace vantrel
