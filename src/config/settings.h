#pragma once

#include <QString>

namespace vantrel {

// A settings flag is on unless its value is exactly "0", so an absent key is on.
bool IsFlagOn(const QString& value);

// The program's own settings: Config.ini, written out of the executable's RES_CONFIG_INI at every
// start, and Brand.ini, the settings of the copy that the Rebrand tool builds. Both live in the
// work directory, section [INI].
class AppSettings {
public:
    // The settings of the running executable, or of the one at that path.
    explicit AppSettings(QString executable = {});

    static constexpr char Section[] = "INI";

    // Writes RES_CONFIG_INI to Config.ini in the work directory, replacing the file, and keeps its path.
    QString ExtractConfigIni();
    // Writes the default values of a rebranded copy into Brand.ini in the work directory and keeps
    // its path.
    QString ResetBrandIni();

    QString ReadConfig(const QString& key) const;
    void WriteConfig(const QString& key, const QString& value);
    QString ReadBrand(const QString& key) const;
    void WriteBrand(const QString& key, const QString& value);
    bool ConfigFlag(const QString& key) const { return IsFlagOn(ReadConfig(key)); }

    const QString& ConfigIniFile() const { return configIniFile_; }
    const QString& BrandIniFile() const { return brandIniFile_; }

private:
    QString workDir() const;

    QString executable_;
    QString configIniFile_;
    QString brandIniFile_;
};

} // namespace vantrel
