/*
 * Byte-level text helpers for rendering configuration: a literal replace with optional ASCII case
 * folding, a php.ini pass that comments out extension lines whose file is missing, and
 * httpd.conf's User and Group lines.
 */
#include "templates.h"

#include <QFileInfo>

namespace TSysKit {
namespace {

// Only A to Z are folded; all other bytes, including those of UTF-8 sequences, compare exactly.
char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool matchesAt(const QByteArray& text, qsizetype at, const QByteArray& word, bool ignoreCase) {
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char a = text.at(at + i);
        const char b = word.at(i);
        if (ignoreCase ? foldAscii(a) != foldAscii(b) : a != b) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray ReplaceText(const QByteArray& text, const QByteArray& oldText, const QByteArray& newText,
                       bool ignoreCase) {
    if (oldText.isEmpty()) {
        return text;
    }
    QByteArray result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // The length check keeps matchesAt from reading past the end. After a match the scan
        // resumes past it, so "aa" in "aaa" gives one replacement followed by the last "a".
        if (i + oldText.size() <= text.size() && matchesAt(text, i, oldText, ignoreCase)) {
            result += newText;
            i += oldText.size();
        } else {
            result += text.at(i++);
        }
    }
    return result;
}

QByteArray DropAbsentExtensions(const QByteArray& ini, const QString& extensionDir) {
    QByteArray result;
    result.reserve(ini.size());
    qsizetype start = 0;
    while (start < ini.size()) {
        qsizetype end = ini.indexOf('\n', start);
        // end points just past the newline, so each line keeps its own terminator, and a last line
        // without one is kept as it is.
        end = end < 0 ? ini.size() : end + 1;
        const QByteArray line = ini.mid(start, end - start);
        start = end;
        const QByteArray trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        const QByteArray key = trimmed.left(equals).trimmed().toLower();
        if (equals < 0 || (key != "extension" && key != "zend_extension")) {
            result += line;
            continue;
        }
        QByteArray name = trimmed.mid(equals + 1).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) {
            name = name.mid(1, name.size() - 2);
        }
        QString file = QFile::decodeName(name);
        // A bare name is looked for in the extension folder, with .so added when missing: "curl"
        // checks extensionDir/curl.so. A name containing '/' is checked as given.
        if (!file.contains(QLatin1Char('/'))) {
            file = extensionDir + QLatin1Char('/') + file +
                   (file.endsWith(QLatin1String(".so")) ? QString() : QStringLiteral(".so"));
        }
        // A leading ';' turns the line into a php.ini comment while keeping its original text.
        result += QFileInfo(file).isFile() ? line : ';' + line;
    }
    return result;
}

QByteArray WorkerUserLines(unsigned userId, unsigned groupId) {
    if (userId == 0) {
        return {};
    }
    return "User #" + QByteArray::number(userId) + "\nGroup #" + QByteArray::number(groupId) + "\n";
}

} // namespace TSysKit
