// Hostile icon files: the check must hold every image inside the file, so that building the group
// from a file that passes never reads outside it.
#include "brand/icon_group.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string ico(reinterpret_cast<const char*>(data), size);
    if (vantrel::IcoDataIsValid(ico)) {
        const vantrel::IconGroup group = vantrel::IconGroupFromIco(ico, 0, 1);
        if (group.group.size() != 6 + 14 * group.images.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
