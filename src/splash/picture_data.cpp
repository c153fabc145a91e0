#include "picture_data.h"

#include <QBuffer>
#include <QImageReader>

namespace TSysKit {

void LoadPictureStream(QImage& bitmap, QIODevice& stream) {
    bitmap = QImage();
    // The format is not guessed from a signature: each decoder simply gets its turn.
    for (const char* format : {"BMP", "JPEG", "PNG"}) {
        if (!stream.seek(0)) {
            return;
        }
        QImageReader reader(&stream, format);
        reader.setDecideFormatFromContent(false);
        QImage picture;
        if (reader.read(&picture)) {
            bitmap = picture;
            return;
        }
    }
}

void LoadPictureData(QImage& bitmap, const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    LoadPictureStream(bitmap, stream);
}

} // namespace TSysKit
