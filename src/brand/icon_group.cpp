/*
 * Checks raw icon file bytes and turns them into icon resource data: one group plus a list of
 * images. IcoDataIsValid must accept the bytes before IconGroupFromIco is called, because the
 * latter reads the header, directory and images without bounds checks of its own.
 */
#include "icon_group.h"

#include "../config/little_endian.h"

namespace vantrel {
namespace {

std::uint16_t imageCount(const std::string& ico) {
    return ReadLe<std::uint16_t>(ico, 4);
}

} // namespace

bool IcoDataIsValid(const std::string& ico) {
    const std::size_t length = ico.size();
    // The length test comes first so that the count can be read at offset 4.
    if (length < IcoHeaderSize || ico.starts_with("MZ")) {
        return false;
    }
    const std::uint16_t count = imageCount(ico);
    if (length < IcoHeaderSize + IcoEntrySize * count) {
        return false;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t entry = IcoHeaderSize + IcoEntrySize * i;
        const std::uint32_t size = ReadLe<std::uint32_t>(ico, entry + 8);
        const std::uint32_t offset = ReadLe<std::uint32_t>(ico, entry + 12);
        // In 32 bits, offset 0xFFFFFFF0 plus size 0x20 wraps to 0x10, which is below offset, so
        // the overflow is caught.
        const std::uint32_t end = offset + size;
        if (end < offset || end > length) {
            return false;
        }
    }
    return true;
}

IconGroup IconGroupFromIco(const std::string& ico, std::uint16_t reserved, std::uint16_t type) {
    IconGroup result;
    const std::uint16_t count = imageCount(ico);
    AppendLe<std::uint16_t>(result.group, reserved);
    AppendLe<std::uint16_t>(result.group, type);
    AppendLe<std::uint16_t>(result.group, count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t entry = IcoHeaderSize + IcoEntrySize * i;
        // The first 12 entry bytes end with the image size; the file's 4-byte offset is replaced
        // by a 2-byte id, which gives the 14-byte group entry.
        result.group.append(ico, entry, 12);
        AppendLe<std::uint16_t>(result.group, static_cast<std::uint16_t>(i + 1));
        const std::uint32_t size = ReadLe<std::uint32_t>(ico, entry + 8);
        const std::uint32_t offset = ReadLe<std::uint32_t>(ico, entry + 12);
        result.images.push_back(ico.substr(offset, size));
    }
    return result;
}

} // namespace vantrel
