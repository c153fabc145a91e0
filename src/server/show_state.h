#pragma once

#include <cstdint>

namespace TSysKit {

// The show state that a process's starter asked for, carried in the environment variable
// VANTREL_SHOW_STATE; absent or not a number reads as 1 (normal).
inline constexpr char ShowStateVariable[] = "VANTREL_SHOW_STATE";
inline constexpr std::uint16_t SW_HIDE = 0;
inline constexpr std::uint16_t SW_SHOWNORMAL = 1;
inline constexpr std::uint16_t SW_SHOWMAXIMIZED = 3;
inline constexpr std::uint16_t SW_SHOW = 5;

std::uint16_t StartupShowState();

} // namespace TSysKit
