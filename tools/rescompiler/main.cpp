// Builds the resource table that the build puts into the executable's resource section.
//   vantrel-rc OUTPUT [--data NAME FILE]... [--icon NAME FILE]...
// --data adds a data resource (language 0); --icon adds an icon group with its images
// (language 1033, image ids 1 to N) made from an icon file.
#include "../../src/brand/icon_group.h"
#include "../../src/config/resource_table.h"

#include <QFile>

#include <cstdio>

using namespace vantrel;

namespace {

QByteArray readWhole(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "vantrel-rc: cannot read %s\n", path);
        std::exit(1);
    }
    return file.readAll();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: vantrel-rc OUTPUT [--data NAME FILE]... [--icon NAME FILE]...\n");
        return 2;
    }
    ResourceTable table;
    for (int i = 2; i + 2 < argc; i += 3) {
        const QByteArray option(argv[i]);
        const std::string name(argv[i + 1]);
        const std::string bytes = readWhole(argv[i + 2]).toStdString();
        if (option == "--data") {
            table.set({RT_RCDATA, ResourceName::fromText(name), LANG_NEUTRAL, bytes});
        } else if (option == "--icon") {
            if (!IcoDataIsValid(bytes)) {
                std::fprintf(stderr, "vantrel-rc: %s is not a valid icon file\n", argv[i + 2]);
                return 1;
            }
            const IconGroup icon = IconGroupFromIco(bytes, 0, 1);
            for (size_t image = 0; image < icon.images.size(); ++image) {
                table.set({RT_ICON, ResourceName::fromId(std::uint32_t(image + 1)), LANG_EN_US, icon.images[image]});
            }
            table.set({RT_GROUP_ICON, ResourceName::fromText(name), LANG_EN_US, icon.group});
        } else {
            std::fprintf(stderr, "vantrel-rc: unknown option %s\n", option.constData());
            return 2;
        }
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::fromStdString(table.serialize())) < 0) {
        std::fprintf(stderr, "vantrel-rc: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
