#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// Bytes are held in std::string: the patch commands use the table without any Qt library.
inline constexpr char ResourceSectionName[] = ".vantrel_res";

enum ResourceType : std::uint16_t {
    RT_ICON = 3,
    RT_RCDATA = 10,
    RT_GROUP_ICON = 14,
};

inline constexpr std::uint16_t LANG_NEUTRAL = 0;
inline constexpr std::uint16_t LANG_EN_US = 1033;

struct ResourceName {
    std::string text; // empty for a numeric name
    std::uint32_t id = 0;

    // Stored in upper case (ASCII letters only).
    static ResourceName fromText(std::string name);
    static ResourceName fromId(std::uint32_t number) { return {{}, number}; }
    bool isNumber() const { return text.empty(); }
    bool matches(const ResourceName& other) const;
};

struct Resource {
    std::uint16_t type = 0;
    ResourceName name;
    std::uint16_t language = 0;
    std::string data;
};

class ResourceTable {
public:
    // Nothing when the bytes are not a well-formed table.
    static std::optional<ResourceTable> parse(const std::string& bytes);
    std::string serialize() const;

    const std::vector<Resource>& entries() const { return entries_; }
    // The first entry of that type and name, in any language.
    const Resource* find(std::uint16_t type, const ResourceName& name) const;
    const Resource* find(std::uint16_t type, const ResourceName& name, std::uint16_t language) const;
    // Adds the resource, or replaces the one with the same type, name and language.
    void set(Resource resource);
    bool remove(std::uint16_t type, const ResourceName& name, std::uint16_t language);

private:
    std::vector<Resource> entries_;
};

} // namespace vantrel
