#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace vantrel {

// Resources inside the executable, keyed by type, name and language. On Linux they live in the
// ELF section ".vantrel_res", which is not loaded at run time; the program reads it from its own
// file. The section holds one table, all integers little-endian:
//
//   header, 16 bytes:  magic "VTLRSRC1" (8 bytes), u32 entry count, u32 reserved (0)
//   each entry:        u16 type, u16 language, u16 name length in bytes (0: the name is a number),
//                      u16 reserved (0), u32 numeric name (0 when the name is text), u32 data size,
//                      the name's bytes (ASCII, stored in upper case), the data bytes, then zero
//                      bytes up to the next multiple of 4 counted from the start of the table.
//
// Text names compare without regard to case. Types are those of the desktop's resource
// compiler, so that the table can say the same as a resource section of another executable format.
inline constexpr char ResourceSectionName[] = ".vantrel_res";

enum ResourceType : quint16 {
    RT_ICON = 3,
    RT_RCDATA = 10,
    RT_GROUP_ICON = 14,
};

inline constexpr quint16 LANG_NEUTRAL = 0;
inline constexpr quint16 LANG_EN_US = 1033;

struct ResourceName {
    QByteArray text; // empty for a numeric name
    quint32 id = 0;

    static ResourceName fromText(const QByteArray& name) { return {name.toUpper(), 0}; }
    static ResourceName fromId(quint32 number) { return {{}, number}; }
    bool isNumber() const { return text.isEmpty(); }
    bool matches(const ResourceName& other) const;
};

struct Resource {
    quint16 type = 0;
    ResourceName name;
    quint16 language = 0;
    QByteArray data;
};

class ResourceTable {
public:
    // Nothing when the bytes are not a well-formed table.
    static std::optional<ResourceTable> parse(const QByteArray& bytes);
    QByteArray serialize() const;

    const QList<Resource>& entries() const { return entries_; }
    // The first entry of that type and name, in any language.
    const Resource* find(quint16 type, const ResourceName& name) const;
    const Resource* find(quint16 type, const ResourceName& name, quint16 language) const;
    // Adds the resource, or replaces the one with the same type, name and language.
    void set(Resource resource);
    bool remove(quint16 type, const ResourceName& name, quint16 language);

private:
    QList<Resource> entries_;
};

} // namespace vantrel
