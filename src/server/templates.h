#pragma once

#include <QByteArray>
#include <QString>

namespace TSysKit {

// Every occurrence of the old text replaced, scanning left to right without rescanning what was
// inserted; with ignoreCase, ASCII letters of the old text match in either case. Other bytes pass
// through unchanged.
QByteArray ReplaceText(const QByteArray& text, const QByteArray& oldText, const QByteArray& newText,
                       bool ignoreCase);

// php.ini's "extension = NAME" and "zend_extension = NAME" lines (NAME, NAME.so or a path, quoted or
// not) whose file the extension folder lacks become comments: an extension that the down-size mode
// deleted, or that the tree never had, is not loaded, and PHP logs no warning at every start.
QByteArray DropAbsentExtensions(const QByteArray& ini, const QString& extensionDir);

// httpd.conf's lines for the user its workers run as: the program's user. The web server refuses a
// User line naming root, so run as root there are none: its workers stay root (any other user
// could not reach the private work directory), and it warns once per worker that it found no user
// to switch to.
QByteArray WorkerUserLines(unsigned userId, unsigned groupId);

} // namespace TSysKit
