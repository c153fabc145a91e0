// The main window's Rebrand command: the dialog, then the build of the distributable folder,
// which runs beside the event loop so that the windows keep painting while the server tree is
// copied.
#include "main_form.h"

#include "../brand/brand_form.h"
#include "../brand/rebrand_build.h"
#include "../config/directories.h"
#include "../config/errors.h"
#include "busy_cursor.h"
#include "desktop_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <thread>

namespace vantrel {
namespace {

// Runs the build on a thread of its own and shows its steps until it has ended. The error that
// stopped it, empty when none.
QString buildWithProgress(const BrandValues& values, const RebrandSources& sources) {
    QProgressDialog progress(QStringLiteral("Rebranding..."), {}, 0, 0);
    progress.setWindowTitle(QStringLiteral("Rebrand"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.show();
    std::atomic<bool> done = false;
    QString error;
    std::thread worker([&] {
        try {
            BuildRebrandedCopy(values, sources, [&progress](const QString& step) {
                QMetaObject::invokeMethod(&progress, [&progress, step] { progress.setLabelText(step + QStringLiteral("...")); });
            });
        } catch (const Exception& failure) {
            error = failure.message();
        } catch (const std::exception& failure) {
            error = QString::fromLocal8Bit(failure.what());
        }
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    worker.join();
    QCoreApplication::processEvents();
    return error;
}

} // namespace

void TfrmMain::Rebrand() {
    EnableTrayIcon(false);
    TfrmBrand dialog(this);
    if (ReadBrandValues(stack_.Settings(), dialog.Values)) {
        dialog.Values.outputdir = RebrandOutputDir();
        const bool confirmed = dialog.exec() == QDialog::Accepted;
        dialog.hide();
        QCoreApplication::processEvents();
        TSysKit::SetBusy(true);
        if (confirmed) {
            try {
                WriteBrandValues(stack_.Settings(), dialog.Values);
                const QString error = buildWithProgress(
                    dialog.Values, {TSysKit::ExePath(), TSysKit::AppDir(), stack_.WorkFolder,
                                    stack_.Settings().BrandIniFile(), stack_.MyIniFile, stack_.DatabaseSocket()});
                if (!error.isEmpty()) {
                    throw Exception(error);
                }
                TSysKit::OpenFolderInExplorer(RebrandOutputDir());
            } catch (const Exception& error) {
                QMessageBox::critical(this, ApplicationTitle(), error.message());
            }
        }
        TSysKit::SetBusy(false);
    }
    EnableTrayIcon(true);
}

} // namespace vantrel
