#pragma once

#include <QByteArray>

#include <cstdint>

namespace vantrel {

// Little-endian numbers inside byte strings, as resource tables and icon files hold them. The
// caller checks that the bytes are there.
template <typename T> T ReadLe(const QByteArray& bytes, qsizetype offset) {
    std::uint64_t value = 0;
    for (qsizetype i = qsizetype(sizeof(T)) - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes.at(offset + i));
    }
    return static_cast<T>(value);
}

template <typename T> void AppendLe(QByteArray& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) {
        out.append(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    }
}

} // namespace vantrel
