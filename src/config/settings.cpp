/*
 * Keeps the paths of Config.ini and Brand.ini in the work directory of the running or the given
 * executable, and reads and writes their keys in section [INI] through IniRead and IniWrite. Only
 * ExtractConfigIni and ResetBrandIni set those paths. Before they are called, the Read and Write
 * methods work on an empty path.
 */
#include "settings.h"

#include "directories.h"
#include "ini_file.h"
#include "resources.h"

#include <array>
#include <utility>

namespace vantrel {

bool IsFlagOn(const QString& value) {
    // Any other value counts as on, including an empty string, "false" and "00".
    return value != QLatin1String("0");
}

AppSettings::AppSettings(QString executable) : executable_(std::move(executable)) {}

QString AppSettings::workDir() const {
    // An empty executable, the constructor's default, means the running program's work directory.
    return executable_.isEmpty() ? TSysKit::WorkDir() : TSysKit::WorkDirOf(executable_);
}

QString AppSettings::ExtractConfigIni() {
    const QString file = workDir() + QStringLiteral("/Config.ini");
    // SaveResourceToFile throws when the resource is missing, and the path is then not kept.
    TSysKit::SaveResourceToFile(QStringLiteral("res_Config_ini"), file);
    configIniFile_ = file;
    return file;
}

QString AppSettings::ResetBrandIni() {
    // In this order; "showsplash" is left to whoever adds it by other means.
    static const std::array<std::pair<const char*, const char*>, 15> defaults{{
        {"splashfilename", ""},
        {"title", "\"\""},
        {"iconfile", ""},
        {"toolbar", "1"},
        {"statusbar", "1"},
        {"trayicon", "0"},
        {"fullscreen", "0"},
        {"ip", "127.0.0.1"},
        {"port", "80"},
        {"datadir", ""},
        {"srcdir", ""},
        {"outputdir", ""},
        {"copyfilestoharddisk", "0"},
        {"brand", "1"},
        {"includemysql", "1"},
    }};
    const QString file = workDir() + QStringLiteral("/Brand.ini");
    // Each key is written by its own IniWrite call, in the array's order, into the same file.
    for (const auto& [key, value] : defaults) {
        TSysKit::IniWrite(file, QLatin1String(Section), QLatin1String(key), QLatin1String(value));
    }
    // The path is kept only after every key has been written, so a throwing IniWrite leaves
    // brandIniFile_ as it was.
    brandIniFile_ = file;
    return file;
}

QString AppSettings::ReadConfig(const QString& key) const {
    return TSysKit::IniRead(configIniFile_, QLatin1String(Section), key);
}

void AppSettings::WriteConfig(const QString& key, const QString& value) {
    TSysKit::IniWrite(configIniFile_, QLatin1String(Section), key, value);
}

QString AppSettings::ReadBrand(const QString& key) const {
    return TSysKit::IniRead(brandIniFile_, QLatin1String(Section), key);
}

void AppSettings::WriteBrand(const QString& key, const QString& value) {
    TSysKit::IniWrite(brandIniFile_, QLatin1String(Section), key, value);
}

} // namespace vantrel
