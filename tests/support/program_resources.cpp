/*
 * Rebuilds an executable's resource table with the resource compiler, taking default files from
 * the resource folder and overriding them by name. It then writes the table into the .vantrel_res
 * section with objcopy.
 */
#include "program_resources.h"

#include <QProcess>

namespace vantrel::test {

bool RepackProgramResources(const QString& executable, const QString& scratch,
                            const QMap<QString, QString>& replacements) {
    const QString res = QStringLiteral(VANTREL_RESOURCE_DIR);
    QMap<QString, QString> data{{"RES_CONFIG_INI", res + "/config.ini"},
                                {"RES_SPLASH", res + "/splash.png"},
                                {"RES_AUTORUN", res + "/autorun.inf"},
                                {"RES_CD", res + "/cd.ico"},
                                {"RES_CDSPLASH", res + "/cdsplash.png"}};
    // insert replaces entries of the same name, so a RES_SPLASH replacement overrides the default,
    // and any new name is added.
    data.insert(replacements);
    const QString table = scratch + "/table.bin";
    QStringList arguments{table};
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        arguments << "--data" << it.key() << it.value();
    }
    arguments << "--icon" << "MAINICON" << res + "/vantrel.ico";
    // The && keeps objcopy from running when the table was not built; a failure of either step
    // gives false.
    return QProcess::execute(QStringLiteral(VANTREL_RC), arguments) == 0 &&
           QProcess::execute("objcopy", {"--update-section", ".vantrel_res=" + table, executable}) == 0;
}

} // namespace vantrel::test
