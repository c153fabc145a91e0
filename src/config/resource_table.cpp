#include "resource_table.h"

#include "little_endian.h"

namespace vantrel {
namespace {

constexpr char Magic[] = "VTLRSRC1";
constexpr qsizetype MagicSize = 8;
constexpr qsizetype HeaderSize = 16;
constexpr qsizetype EntryHeaderSize = 16;

qsizetype padTo4(qsizetype offset) {
    return (offset + 3) & ~qsizetype(3);
}

} // namespace

bool ResourceName::matches(const ResourceName& other) const {
    if (isNumber() || other.isNumber()) {
        return isNumber() && other.isNumber() && id == other.id;
    }
    return text.compare(other.text, Qt::CaseInsensitive) == 0;
}

std::optional<ResourceTable> ResourceTable::parse(const QByteArray& bytes) {
    if (bytes.size() < HeaderSize || !bytes.startsWith(QByteArray(Magic, MagicSize))) {
        return std::nullopt;
    }
    const quint32 count = ReadLe<quint32>(bytes, 8);
    ResourceTable table;
    qsizetype offset = HeaderSize;
    for (quint32 i = 0; i < count; ++i) {
        if (bytes.size() - offset < EntryHeaderSize) {
            return std::nullopt;
        }
        Resource entry;
        entry.type = ReadLe<quint16>(bytes, offset);
        entry.language = ReadLe<quint16>(bytes, offset + 2);
        const quint16 nameLength = ReadLe<quint16>(bytes, offset + 4);
        const quint32 id = ReadLe<quint32>(bytes, offset + 8);
        const quint32 dataSize = ReadLe<quint32>(bytes, offset + 12);
        offset += EntryHeaderSize;
        if (bytes.size() - offset < qsizetype(nameLength) + qsizetype(dataSize)) {
            return std::nullopt;
        }
        entry.name =
            nameLength ? ResourceName::fromText(bytes.mid(offset, nameLength)) : ResourceName::fromId(id);
        offset += nameLength;
        entry.data = bytes.mid(offset, dataSize);
        offset = padTo4(offset + dataSize);
        table.entries_.append(std::move(entry));
    }
    return table;
}

QByteArray ResourceTable::serialize() const {
    QByteArray out(Magic, MagicSize);
    AppendLe<quint32>(out, static_cast<quint32>(entries_.size()));
    AppendLe<quint32>(out, 0);
    for (const Resource& entry : entries_) {
        AppendLe<quint16>(out, entry.type);
        AppendLe<quint16>(out, entry.language);
        AppendLe<quint16>(out, static_cast<quint16>(entry.name.text.size()));
        AppendLe<quint16>(out, 0);
        AppendLe<quint32>(out, entry.name.isNumber() ? entry.name.id : 0);
        AppendLe<quint32>(out, static_cast<quint32>(entry.data.size()));
        out += entry.name.text;
        out += entry.data;
        out.append(padTo4(out.size()) - out.size(), '\0');
    }
    return out;
}

const Resource* ResourceTable::find(quint16 type, const ResourceName& name) const {
    for (const Resource& entry : entries_) {
        if (entry.type == type && entry.name.matches(name)) {
            return &entry;
        }
    }
    return nullptr;
}

const Resource* ResourceTable::find(quint16 type, const ResourceName& name, quint16 language) const {
    for (const Resource& entry : entries_) {
        if (entry.type == type && entry.language == language && entry.name.matches(name)) {
            return &entry;
        }
    }
    return nullptr;
}

void ResourceTable::set(Resource resource) {
    for (Resource& entry : entries_) {
        if (entry.type == resource.type && entry.language == resource.language &&
            entry.name.matches(resource.name)) {
            entry = std::move(resource);
            return;
        }
    }
    entries_.append(std::move(resource));
}

bool ResourceTable::remove(quint16 type, const ResourceName& name, quint16 language) {
    return entries_.removeIf([&](const Resource& entry) {
        return entry.type == type && entry.language == language && entry.name.matches(name);
    }) > 0;
}

} // namespace vantrel
