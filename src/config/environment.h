#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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

namespace vantrel {

// A variable of the program's own environment set for as long as this lives, then put back as it
// was (or removed): for a setting that one step of the program reads and that the programs it
// starts later must not see.
class TemporaryVariable {
public:
    TemporaryVariable(const char* name, const QByteArray& value);
    ~TemporaryVariable();
    TemporaryVariable(const TemporaryVariable&) = delete;
    TemporaryVariable& operator=(const TemporaryVariable&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

} // namespace vantrel
