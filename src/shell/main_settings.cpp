// The main window's settings change: a new address or port, written into the executable by a
// copy of the program once the program has ended.
#include "main_form.h"

#include "../config/directories.h"
#include "../config/errors.h"
#include "../server/settings_change.h"
#include "settings_form.h"

#include <QApplication>
#include <QMessageBox>

namespace vantrel {

void TfrmMain::mnuTray_SettingsClick() {
    EnableTrayIcon(false);
    try {
        AppSettings& settings = stack_.Settings();
        settings.ExtractConfigIni(); // the dialog starts from what the executable carries
        bool isNumber = false;
        const QString port = settings.ReadConfig(QStringLiteral("port"));
        const int portNumber = port.toInt(&isNumber, 10);
        if (!isNumber) {
            throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(port));
        }
        TfrmSettings dialog;
        dialog.IP = settings.ReadConfig(QStringLiteral("ip"));
        dialog.Port = portNumber;
        if (dialog.exec() == QDialog::Accepted) {
            dialog.hide();
            QCoreApplication::processEvents();
            const QString oldIp = settings.ReadConfig(QStringLiteral("ip"));
            settings.WriteConfig(QStringLiteral("ip"), dialog.IP);
            settings.WriteConfig(QStringLiteral("port"), QString::number(dialog.Port));
            try {
                const QString exe = TSysKit::ExePath();
                TSysKit::StartSettingsChange(exe, settings.ConfigIniFile(), TSysKit::SetupCopyFolders(exe));
            } catch (const Exception&) {
                // The program runs on as it is; its settings file says so again.
                settings.WriteConfig(QStringLiteral("ip"), oldIp);
                settings.WriteConfig(QStringLiteral("port"), port);
                throw;
            }
            ShutDown();
        }
    } catch (const Exception& error) {
        QMessageBox::critical(this, ApplicationTitle(), error.message());
    }
    EnableTrayIcon(true);
}

} // namespace vantrel
