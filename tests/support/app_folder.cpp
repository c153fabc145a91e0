/*
 * Gives each test a private copy of the test application, with XDG data and runtime folders under
 * its own home; the destructor restores the previous values of those variables.
 * CountProcessesBelow counts the live processes whose executables lie in a folder.
 */
#include "app_folder.h"

#include "config/file_ops.h"
#include "server/proc_linux.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vantrel::test {

// The old values are captured in the initialiser list, before the body overwrites them.
AppFolder::AppFolder() : savedData_(qgetenv("XDG_DATA_HOME")), savedRuntime_(qgetenv("XDG_RUNTIME_DIR")) {
    EXPECT_TRUE(TSysKit::DirectoryExists(VANTREL_TEST_APP)) << "the test application was not made";
    copyTo("app");
    QDir().mkpath(home() + "/data");
    QDir().mkpath(home() + "/run");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home() + "/data"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home() + "/run"));
}

AppFolder::~AppFolder() {
    qputenv("XDG_DATA_HOME", savedData_);
    qputenv("XDG_RUNTIME_DIR", savedRuntime_);
}

QString AppFolder::copyTo(const QString& name) const {
    const QString target = root_.filePath(name);
    TSysKit::ShellCopy(VANTREL_TEST_APP, root_.path());
    // ShellCopy puts the folder into the root under its own name, and the rename then gives it the
    // requested name, so each call with a new name makes a separate copy.
    QDir().rename(root_.filePath(QFileInfo(VANTREL_TEST_APP).fileName()), target);
    return target;
}

int CountProcessesBelow(const QString& folder) {
    int count = 0;
    for (const platform::Pid id : platform::ProcEntries()) {
        const auto status = platform::ReadProcStatus(id);
        // Zombies are skipped because they have ended but keep a proc entry. The "/" suffix stops
        // a folder such as app from matching app2.
        if (status && status->state != 'Z' && platform::ReadExeLink(id).startsWith(folder + "/")) {
            ++count;
        }
    }
    return count;
}

} // namespace vantrel::test
