#include "icon_group.h"

#include "../config/little_endian.h"

namespace vantrel {
namespace {

quint16 imageCount(const QByteArray& ico) {
    return ReadLe<quint16>(ico, 4);
}

} // namespace

bool IcoDataIsValid(const QByteArray& ico) {
    const qsizetype length = ico.size();
    if (length < IcoHeaderSize || ico.startsWith("MZ")) {
        return false;
    }
    const quint16 count = imageCount(ico);
    if (length < IcoHeaderSize + IcoEntrySize * qsizetype(count)) {
        return false;
    }
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype entry = IcoHeaderSize + IcoEntrySize * i;
        const quint32 size = ReadLe<quint32>(ico, entry + 8);
        const quint32 offset = ReadLe<quint32>(ico, entry + 12);
        const quint32 end = offset + size;
        if (end < offset || qsizetype(end) > length) {
            return false;
        }
    }
    return true;
}

IconGroup IconGroupFromIco(const QByteArray& ico, quint16 reserved, quint16 type) {
    IconGroup result;
    const quint16 count = imageCount(ico);
    AppendLe<quint16>(result.group, reserved);
    AppendLe<quint16>(result.group, type);
    AppendLe<quint16>(result.group, count);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype entry = IcoHeaderSize + IcoEntrySize * i;
        result.group.append(ico.constData() + entry, 12);
        AppendLe<quint16>(result.group, static_cast<quint16>(i + 1));
        const quint32 size = ReadLe<quint32>(ico, entry + 8);
        const quint32 offset = ReadLe<quint32>(ico, entry + 12);
        result.images.append(ico.mid(offset, size));
    }
    return result;
}

} // namespace vantrel
