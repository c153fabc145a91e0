#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// Splits free command-line text into arguments the way the desktop's C runtime does: blanks
// separate arguments, double quotes group and are removed, "" inside a quoted run is a quote, and
// backslashes are literal except before a double quote (2n backslashes and a quote give n
// backslashes and a grouping quote; 2n+1 give n backslashes and a literal quote).
QStringList SplitCommandLine(const QString& text);

} // namespace vantrel
