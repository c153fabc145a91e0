/*
 * Reads the executable's own resource section from its ELF file, parses it as a resource table and
 * looks up the MAINICON group. For each entry of that group it finds the image by its id, wraps
 * the image in a one-image icon file and adds every image that decodes to one QIcon. A missing
 * section, table or group, or a group shorter than 6 bytes, gives an empty icon.
 */
#include "program_icon.h"

#include "../config/elf_sections.h"
#include "../config/little_endian.h"
#include "../config/resource_table.h"

#include <QImage>
#include <QPixmap>

namespace vantrel {

QIcon ProgramIcon() {
    QIcon icon;
    const auto section = platform::ReadElfSection("/proc/self/exe", ResourceSectionName);
    const auto table = section ? ResourceTable::parse(*section) : std::nullopt;
    const Resource* group = table ? table->find(RT_GROUP_ICON, ResourceName::fromText("MAINICON")) : nullptr;
    // The image count sits at bytes 4 and 5, so a group needs at least 6 bytes before it can be
    // read.
    if (!group || group->data.size() < 6) {
        return icon;
    }
    const int count = ReadLe<std::uint16_t>(group->data, 4);
    // Each group entry is 14 bytes long, so the loop also stops at the last whole entry: 34 bytes
    // hold entries 0 and 1 (6 + 28), but not a third.
    for (int i = 0; i < count && 6 + 14 * (i + 1) <= int(group->data.size()); ++i) {
        // The image's id is in the entry's last two bytes, at offset 12.
        const std::uint32_t id = ReadLe<std::uint16_t>(group->data, 6 + 14 * i + 12);
        const Resource* image = table->find(RT_ICON, ResourceName::fromId(id));
        if (!image) {
            continue;
        }
        // An icon image is a PNG or a headerless bitmap; a one-image icon file around it decodes both.
        QByteArray file("\0\0\1\0\1\0", 6);
        file.append(group->data.data() + 6 + 14 * i, 12);
        // The image data starts after the 6 header bytes and the 16-byte entry (12 copied bytes
        // plus these 4), at offset 22.
        AppendLe<std::uint32_t>(file, 22);
        const QByteArray data = QByteArray::fromStdString(image->data);
        file += data;
        QImage picture;
        // If the ICO reader rejects the file, the raw bytes are tried in whatever format they
        // carry.
        if (picture.loadFromData(file, "ICO") || picture.loadFromData(data)) {
            icon.addPixmap(QPixmap::fromImage(picture));
        }
    }
    return icon;
}

} // namespace vantrel
