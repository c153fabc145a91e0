/*
 * Reads and writes a resource table: a 16-byte header holding an eight-byte tag and an entry
 * count, then for each entry a 16-byte little-endian header, the name bytes and the data, padded
 * to four bytes. parse checks each length against the input before copying and gives nullopt on a
 * wrong tag or short input; serialize writes the same layout back. Entries keep their file order,
 * and find, set and remove match on type, language and a name that is either text compared without
 * case or a numeric id.
 */
#include "resource_table.h"

#include "little_endian.h"

#include <algorithm>

namespace vantrel {
namespace {

constexpr char Magic[] = "VTLRSRC1";
constexpr std::size_t MagicSize = 8;
constexpr std::size_t HeaderSize = 16;
constexpr std::size_t EntryHeaderSize = 16;

// Rounds up to a multiple of four: 13 becomes 16, 16 stays 16.
std::size_t padTo4(std::size_t offset) {
    return (offset + 3) & ~std::size_t(3);
}

// ASCII only, so other bytes stay as they are and no locale takes part.
char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

} // namespace

// Text names are kept upper-cased, so serialize writes them back upper-cased.
ResourceName ResourceName::fromText(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), asciiUpper);
    return {std::move(name), 0};
}

bool ResourceName::matches(const ResourceName& other) const {
    // A text name never matches an id; two ids match by value.
    if (isNumber() || other.isNumber()) {
        return isNumber() && other.isNumber() && id == other.id;
    }
    return std::equal(text.begin(), text.end(), other.text.begin(), other.text.end(),
                      [](char a, char b) { return asciiUpper(a) == asciiUpper(b); });
}

std::optional<ResourceTable> ResourceTable::parse(const std::string& bytes) {
    // The count sits at offset 8; bytes 12 to 15 are not read.
    if (bytes.size() < HeaderSize || bytes.compare(0, MagicSize, Magic, MagicSize) != 0) {
        return std::nullopt;
    }
    const std::uint32_t count = ReadLe<std::uint32_t>(bytes, 8);
    ResourceTable table;
    std::size_t offset = HeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Cannot wrap: offset never passes the size, which the clamp below keeps true.
        if (bytes.size() - offset < EntryHeaderSize) {
            return std::nullopt;
        }
        Resource entry;
        entry.type = ReadLe<std::uint16_t>(bytes, offset);
        entry.language = ReadLe<std::uint16_t>(bytes, offset + 2);
        const std::uint16_t nameLength = ReadLe<std::uint16_t>(bytes, offset + 4);
        const std::uint32_t id = ReadLe<std::uint32_t>(bytes, offset + 8);
        // Bytes 6 and 7 of the entry header are skipped.
        const std::uint32_t dataSize = ReadLe<std::uint32_t>(bytes, offset + 12);
        offset += EntryHeaderSize;
        // Both lengths are widened before adding, so the sum cannot overflow.
        if (bytes.size() - offset < std::size_t(nameLength) + std::size_t(dataSize)) {
            return std::nullopt;
        }
        // A nonzero name length means a text name and the id field is ignored; otherwise the id
        // names the entry.
        entry.name = nameLength ? ResourceName::fromText(bytes.substr(offset, nameLength)) : ResourceName::fromId(id);
        offset += nameLength;
        entry.data = bytes.substr(offset, dataSize);
        // Never past the end (the last entry's padding may be missing), so that the next check holds.
        offset = std::min(padTo4(offset + dataSize), bytes.size());
        table.entries_.push_back(std::move(entry));
    }
    return table;
}

std::string ResourceTable::serialize() const {
    // Mirrors the writing loop below to reserve the exact output size, padding after each entry.
    std::size_t size = HeaderSize;
    for (const Resource& entry : entries_) {
        size = padTo4(size + EntryHeaderSize + entry.name.text.size() + entry.data.size());
    }
    std::string out(Magic, MagicSize);
    out.reserve(size);
    AppendLe<std::uint32_t>(out, static_cast<std::uint32_t>(entries_.size()));
    AppendLe<std::uint32_t>(out, 0);
    for (const Resource& entry : entries_) {
        AppendLe<std::uint16_t>(out, entry.type);
        AppendLe<std::uint16_t>(out, entry.language);
        AppendLe<std::uint16_t>(out, static_cast<std::uint16_t>(entry.name.text.size()));
        AppendLe<std::uint16_t>(out, 0);
        // A text name writes id 0, which parse ignores for it.
        AppendLe<std::uint32_t>(out, entry.name.isNumber() ? entry.name.id : 0);
        AppendLe<std::uint32_t>(out, static_cast<std::uint32_t>(entry.data.size()));
        out += entry.name.text;
        out += entry.data;
        out.append(padTo4(out.size()) - out.size(), '\0');
    }
    return out;
}

// The first match in table order, whatever its language.
const Resource* ResourceTable::find(std::uint16_t type, const ResourceName& name) const {
    for (const Resource& entry : entries_) {
        if (entry.type == type && entry.name.matches(name)) {
            return &entry;
        }
    }
    return nullptr;
}

const Resource* ResourceTable::find(std::uint16_t type, const ResourceName& name, std::uint16_t language) const {
    for (const Resource& entry : entries_) {
        if (entry.type == type && entry.language == language && entry.name.matches(name)) {
            return &entry;
        }
    }
    return nullptr;
}

// A match on type, language and name is replaced in place, keeping its position; otherwise the
// resource is appended.
void ResourceTable::set(Resource resource) {
    for (Resource& entry : entries_) {
        if (entry.type == resource.type && entry.language == resource.language && entry.name.matches(resource.name)) {
            entry = std::move(resource);
            return;
        }
    }
    entries_.push_back(std::move(resource));
}

bool ResourceTable::remove(std::uint16_t type, const ResourceName& name, std::uint16_t language) {
    // Removes every matching entry, not only the first, and reports whether any went.
    return std::erase_if(entries_, [&](const Resource& entry) {
               return entry.type == type && entry.language == language && entry.name.matches(name);
           }) > 0;
}

} // namespace vantrel
