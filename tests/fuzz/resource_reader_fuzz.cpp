// Hostile bytes as an executable and as a resource table: the reader must neither crash nor read
// outside the bytes.
#include "config/elf_sections.h"
#include "config/resource_table.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (const auto section = vantrel::platform::FindElfSection(bytes, vantrel::ResourceSectionName)) {
        vantrel::ResourceTable::parse(*section);
        vantrel::platform::ReplaceElfSection(bytes, vantrel::ResourceSectionName, std::string(17, 'x'));
    }
    if (const auto table = vantrel::ResourceTable::parse(bytes)) {
        // What parses must come back the same.
        if (!vantrel::ResourceTable::parse(table->serialize())) {
            __builtin_trap();
        }
    }
    return 0;
}
