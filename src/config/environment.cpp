/*
 * Sets variables in the process environment with setenv, so programs started later inherit them.
 * TemporaryVariable saves the old value, or that there was none, and its destructor restores it.
 */
#include "environment.h"

#include "directories.h"

#include <QFile>
#include <QLocale>

#include <cstdlib>

namespace TSysKit {

bool SetEnvironmentVariable(const char* name, const QString& value) {
    // The value is encoded like file names, and overwrite is 1, so any old value is replaced.
    return ::setenv(name, QFile::encodeName(value).constData(), 1) == 0;
}

bool SetPhpRc(const QString& directory) {
    return SetEnvironmentVariable("PHPRC", directory.isEmpty() ? WorkDir() : directory);
}

QString SystemLanguageName() {
    const QLocale::Language language = QLocale::system().language();
    // The C and POSIX locales speak English.
    if (language == QLocale::C || language == QLocale::AnyLanguage) {
        return QStringLiteral("English");
    }
    return QLocale::languageToString(language);
}

bool SetOsLanguage() {
    return SetEnvironmentVariable("OS_LANGUAGE", SystemLanguageName());
}

} // namespace TSysKit

namespace vantrel {

TemporaryVariable::TemporaryVariable(const char* name, const QByteArray& value) : name_(name) {
    // It tests presence rather than a non-empty value, so a variable that was set to empty is
    // restored as empty.
    if (qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
    }
    qputenv(name, value);
}

TemporaryVariable::~TemporaryVariable() {
    if (old_) {
        qputenv(name_, *old_);
    } else {
        qunsetenv(name_);
    }
}

} // namespace vantrel
