#include "program_icon.h"

#include "../config/resource_table.h"
#include "../config/resources.h"

#include <QImage>
#include <QPixmap>

namespace vantrel {

QIcon ProgramIcon() {
    QIcon icon;
    const auto section = TSysKit::ReadExeResourceSection(QStringLiteral("/proc/self/exe"));
    const auto table = section ? ResourceTable::parse(*section) : std::nullopt;
    const Resource* group = table ? table->find(RT_GROUP_ICON, ResourceName::fromText("MAINICON")) : nullptr;
    if (!group || group->data.size() < 6) {
        return icon;
    }
    const int count = static_cast<quint8>(group->data[4]) | static_cast<quint8>(group->data[5]) << 8;
    for (int i = 0; i < count && 6 + 14 * (i + 1) <= group->data.size(); ++i) {
        const qsizetype at = 6 + 14 * i + 12;
        const quint32 id = static_cast<quint8>(group->data[at]) | static_cast<quint8>(group->data[at + 1])
                                                                      << 8;
        const Resource* image = table->find(RT_ICON, ResourceName::fromId(id));
        if (!image) {
            continue;
        }
        // An icon image is a PNG or a headerless bitmap; a one-image icon file around it decodes both.
        QByteArray file("\0\0\1\0\1\0", 6);
        file += group->data.mid(6 + 14 * i, 12);
        const quint32 offset = 22;
        file.append(reinterpret_cast<const char*>(&offset), 4);
        file += image->data;
        QImage picture;
        if (picture.loadFromData(file, "ICO") || picture.loadFromData(image->data)) {
            icon.addPixmap(QPixmap::fromImage(picture));
        }
    }
    return icon;
}

} // namespace vantrel
