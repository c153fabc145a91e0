#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vantrel::test {

// A private copy of the demo application folder that the test run made, with a data, runtime and
// temporary folder of its own in the environment, so that tests do not meet each other's work
// directories or locks.
class AppFolder {
public:
    AppFolder();
    ~AppFolder();
    AppFolder(const AppFolder&) = delete;
    AppFolder& operator=(const AppFolder&) = delete;

    QString dir() const { return root_.filePath("app"); }
    QString runme() const { return dir() + "/runme"; }
    QString home() const { return root_.filePath("home"); }
    // Another complete copy beside this one.
    QString copyTo(const QString& name) const;

private:
    QTemporaryDir root_;
    QByteArray savedData_, savedRuntime_;
};

// Processes that run files of the folder (the servers of that installation).
int CountProcessesBelow(const QString& folder);

} // namespace vantrel::test
