/*
 * Entries of the widgets module that the program file finds with dlsym and calls by name.
 */
#include "widgets_mode.h"

#include "../splash/splash_form.h"

#include <QApplication>
#include <QMessageBox>

extern "C" __attribute__((visibility("default"))) void vantrel_splash_mode(int* argc, char** argv) {
    vantrel::RunSplashMode(*argc, argv);
}

extern "C" __attribute__((visibility("default"))) void vantrel_error_box(const QString* caption,
                                                                         const QString* text) {
    int argc = 1;
    char name[] = "vantrel";
    char* argv[] = {name, nullptr};
    // The box needs an application object; one is made here from a fixed one-element argv.
    QApplication app(argc, argv);
    QMessageBox::critical(nullptr, *caption, *text);
}
