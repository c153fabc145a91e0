#pragma once

#include <QString>

// The variables that the program sets in its own environment so that every server, browser and
// secondary process started afterwards inherits them.
namespace TSysKit {

bool SetEnvironmentVariable(const char* name, const QString& value);
// Sets PHPRC to the directory, or to WorkDir when it is empty.
bool SetPhpRc(const QString& directory = {});
// The English name of the system locale's language.
QString SystemLanguageName();
bool SetOsLanguage();

} // namespace TSysKit
