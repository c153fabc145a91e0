#include "templates.h"

namespace TSysKit {
namespace {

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
        if (i + oldText.size() <= text.size() && matchesAt(text, i, oldText, ignoreCase)) {
            result += newText;
            i += oldText.size();
        } else {
            result += text.at(i++);
        }
    }
    return result;
}

} // namespace TSysKit
