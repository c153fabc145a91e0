#pragma once

#include <QByteArray>
#include <QImage>

class QIODevice;

// Pictures from raw bytes, whatever a file name says they are.
namespace TSysKit {

// Decodes the stream from its start into the bitmap: as BMP, else JPEG, else PNG. A stream that
// none of them accepts leaves the bitmap empty. Never raises.
void LoadPictureStream(QImage& bitmap, QIODevice& stream);
void LoadPictureData(QImage& bitmap, const QByteArray& bytes);

} // namespace TSysKit
