#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel {

// Little-endian numbers inside byte strings (std::string or QByteArray), as resource tables and
// icon files hold them. The caller checks that the bytes are there.
template <typename T, typename Bytes> T ReadLe(const Bytes& bytes, std::size_t offset) {
    std::uint64_t value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    }
    return static_cast<T>(value);
}

template <typename T, typename Bytes> void AppendLe(Bytes& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    }
}

} // namespace vantrel
