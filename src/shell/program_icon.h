#pragma once

#include <QIcon>

namespace vantrel {

// The icon that the executable carries (its MAINICON group), read from its own resources.
QIcon ProgramIcon();

} // namespace vantrel
