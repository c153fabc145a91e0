#pragma once

#include <QByteArray>
#include <QString>

namespace TSysKit {

// Every occurrence of the old text replaced, scanning left to right without rescanning what was
// inserted; with ignoreCase, ASCII letters of the old text match in either case. Other bytes pass
// through unchanged.
QByteArray ReplaceText(const QByteArray& text, const QByteArray& oldText, const QByteArray& newText,
                       bool ignoreCase);

} // namespace TSysKit
