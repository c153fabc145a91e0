#pragma once

#include <QString>

namespace vantrel {

// A message box with no owner window where a display exists; standard error otherwise.
void ShowStartupError(const QString& caption, const QString& text);

} // namespace vantrel
