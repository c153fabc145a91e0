/*
 * Writes the Linux launch files of a rebranded copy into its output folder: a shell script that
 * changes to its own folder and runs runme, the brand icon as runme.png when a picture can be read
 * from it, and a desktop entry named after the title. IconAsPng keeps the largest picture of a
 * multi-picture icon, while fileNameFor and entryValue make the title fit a file name and an entry
 * value. The script and the entry both get execute bits added to their current permissions.
 */
#include "desktop_launcher.h"

#include "../config/file_ops.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace vantrel {
namespace {
const QString AutorunScript = QStringLiteral("autorun.sh");
const QString IconPicture = QStringLiteral("runme.png");

void makeExecutable(const QString& path) {
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// A title may hold anything; a file name may not hold "/" and a desktop entry's value not a line end.
QString fileNameFor(QString title) {
    // Example: " a/b " becomes "a-b"; a title that ends up empty or starting with "." would give a
    // nameless or hidden file and becomes "runme".
    title.replace(QLatin1Char('/'), QLatin1Char('-'));
    title = title.trimmed();
    return title.isEmpty() || title.startsWith(QLatin1Char('.')) ? QStringLiteral("runme") : title;
}

QString entryValue(QString text) {
    // Backslashes are doubled first, since doing it later would also double the ones the line-end
    // escapes insert.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}
} // namespace

QByteArray IconAsPng(const QString& iconFile) {
    QImageReader reader(iconFile);
    QImage largest;
    // qMax(1, …) still reads once from a reader that reports no count; a failed jump stops the
    // scan, keeping the largest picture so far by pixel area.
    for (int i = 0; i < qMax(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) {
            break;
        }
        const QImage image = reader.read();
        if (image.width() * image.height() > largest.width() * largest.height()) {
            largest = image;
        }
    }
    QByteArray png;
    if (!largest.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        largest.save(&buffer, "PNG");
    }
    return png;
}

void WriteDesktopLauncher(const QString& output, const QString& title, const QString& iconFile) {
    // A blank title gives "Vantrel" both as the entry's Name and as its file name.
    const QString name = title.trimmed().isEmpty() ? QStringLiteral("Vantrel") : title.trimmed();
    const QString script = output + QLatin1Char('/') + AutorunScript;
    TSysKit::WriteFileText(script, "#!/bin/sh\n"
                                   "# Offered by the desktop when the medium is inserted.\n"
                                   "cd \"$(dirname \"$0\")\" && exec ./runme \"$@\"\n");
    makeExecutable(script);

    const QByteArray png = IconAsPng(iconFile);
    if (!png.isEmpty()) {
        TSysKit::WriteFileText(output + QLatin1Char('/') + IconPicture, png);
    }
    // %k is where the entry lies, wherever the medium is mounted. The icon is named relative to
    // it: file managers that open such an entry resolve it there.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         R"(Exec=sh -c "cd \\"\\$(dirname \\"\\$0\\")\\" && exec ./runme" %k)" "\n"
                                         "Icon=./%2\n"
                                         "Terminal=false\n")
                              .arg(entryValue(name), IconPicture);
    const QString launcher = output + QLatin1Char('/') + fileNameFor(name) + QStringLiteral(".desktop");
    TSysKit::WriteFileText(launcher, entry.toUtf8());
    makeExecutable(launcher);
}

} // namespace vantrel
