#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// The icon file format: a 6-byte header (reserved, type, count N) and N 16-byte directory entries
// (width, height, colours, reserved, planes, bit count, image size at entry offset 8, image offset
// at 12), all little-endian. The structural check: long enough for its header and directory, not
// an executable ("MZ"), and every image inside the file without 32-bit overflow.
bool IcoDataIsValid(const std::string& ico);

// An icon group resource: a 6-byte header like the file's, then per image the first 12 bytes of
// its directory entry and the u16 id of the icon image resource that holds its bytes.
struct IconGroup {
    std::string group;
    std::vector<std::string> images; // image i has id i + 1
};

// The group for a valid icon file, with ids 1 to N and the given header words.
IconGroup IconGroupFromIco(const std::string& ico, std::uint16_t reserved, std::uint16_t type);

inline constexpr std::size_t IcoHeaderSize = 6;
inline constexpr std::size_t IcoEntrySize = 16;
inline constexpr std::size_t GroupEntrySize = 14;

} // namespace vantrel
