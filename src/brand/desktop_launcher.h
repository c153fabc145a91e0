#pragma once

#include <QString>

namespace vantrel {

// Writes what makes a Linux desktop show the output folder as a program: `autorun.sh`, which a
// desktop offers to run when the medium is inserted (freedesktop autostart-on-media), and
// "<title>.desktop" with the brand icon as `runme.png`, which a file manager shows as the product
// with its own icon. Raises when a file cannot be written.
void WriteDesktopLauncher(const QString& output, const QString& title, const QString& iconFile);

// The largest picture of the icon file as PNG; empty when the file holds no picture.
QByteArray IconAsPng(const QString& iconFile);

} // namespace vantrel
