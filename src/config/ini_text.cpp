/*
 * Parses the settings bytes anew on every call instead of keeping a parsed form: each query or
 * edit splits bytes_ into Line records with lines(), finds the section with findSection and the
 * key with findKey, then reads or splices bytes_ at that line's offsets. Because offsets are
 * recomputed from scratch each time, a Line list is valid only until bytes_ next changes.
 */
#include "ini_text.h"

namespace vantrel {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

QByteArray trimBlanks(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin).toByteArray();
}

bool sameName(const QByteArray& stored, const QString& wanted) {
    return QString::fromUtf8(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

// "[" with a "]" after it: a hand-written "[abc" is no header, so the keys after it stay in their
// section.
bool isSectionHeader(const QByteArray& trimmed) {
    // lastIndexOf(']') > 0 needs the bracket after the leading "[": "[]" passes with an empty
    // name, "[" alone fails.
    return trimmed.startsWith('[') && trimmed.lastIndexOf(']') > 0;
}

QByteArray sectionName(const QByteArray& trimmed) {
    // Takes the bytes between the "[" and the last "]" and trims them, so "[ Main ] ; note" names
    // "Main".
    return trimBlanks(QByteArrayView(trimmed).sliced(1, trimmed.lastIndexOf(']') - 1));
}

// Editors often start a UTF-8 file with a byte-order mark; it belongs to no line and stays on
// write.
qsizetype contentStart(const QByteArray& bytes) {
    static const QByteArray mark("\xEF\xBB\xBF");
    return bytes.startsWith(mark) ? mark.size() : 0;
}

// The key name of a key line, or nothing for comments, headers and lines without "=".
std::optional<QByteArray> keyName(const QByteArray& trimmed) {
    // Only a leading ";" marks a comment; a line such as "=x", whose part before "=" trims to
    // nothing, is no key either.
    if (trimmed.isEmpty() || trimmed.startsWith(';') || isSectionHeader(trimmed)) {
        return std::nullopt;
    }
    const qsizetype equals = trimmed.indexOf('=');
    if (equals < 0) {
        return std::nullopt;
    }
    QByteArray name = trimBlanks(QByteArrayView(trimmed).first(equals));
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return name;
}

QByteArray keyLine(const QString& key, const QString& value) {
    // Written with no blanks and no quoting, so a value with edge blanks or enclosing quotes reads
    // back changed through value().
    return key.toUtf8() + '=' + value.toUtf8();
}

} // namespace

IniText::IniText(QByteArray bytes) : bytes_(std::move(bytes)) {}

// A line ends at the first CR or LF; the ending then takes one CR and one LF, so CR LF is one
// ending while LF CR leaves an empty line. Example: "a\r\nb" gives {0,1,3} and {3,1,4}; an empty
// buffer gives no lines.
QList<IniText::Line> IniText::lines() const {
    QList<Line> result;
    const qsizetype size = bytes_.size();
    qsizetype start = contentStart(bytes_);
    while (start < size) {
        qsizetype end = start;
        while (end < size && bytes_[end] != '\r' && bytes_[end] != '\n') {
            ++end;
        }
        qsizetype next = end;
        if (next < size && bytes_[next] == '\r') {
            ++next;
        }
        if (next < size && bytes_[next] == '\n') {
            ++next;
        }
        result.append({start, end - start, next});
        start = next;
    }
    return result;
}

QByteArray IniText::trimmedLine(const Line& line) const {
    return trimBlanks(QByteArrayView(bytes_).sliced(line.start, line.length));
}

std::optional<IniText::Section> IniText::findSection(const QList<Line>& lines, const QString& name) const {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray text = trimmedLine(lines[i]);
        // The first matching header wins; its body runs to the next header of any name, or to the
        // last line.
        if (!isSectionHeader(text) || !sameName(sectionName(text), name)) {
            continue;
        }
        qsizetype end = i + 1;
        while (end < lines.size() && !isSectionHeader(trimmedLine(lines[end]))) {
            ++end;
        }
        return Section{i, i + 1, end};
    }
    return std::nullopt;
}

qsizetype IniText::findKey(const QList<Line>& lines, const Section& section, const QString& key) const {
    for (qsizetype i = section.firstBody; i < section.endBody; ++i) {
        const auto name = keyName(trimmedLine(lines[i]));
        if (name && sameName(*name, key)) {
            return i;
        }
    }
    return -1;
}

std::optional<QString> IniText::value(const QString& section, const QString& key) const {
    const QList<Line> all = lines();
    const auto found = findSection(all, section);
    if (!found) {
        return std::nullopt;
    }
    const qsizetype index = findKey(all, *found, key);
    if (index < 0) {
        return std::nullopt;
    }
    const QByteArray text = trimmedLine(all[index]);
    // Everything after the first "=" is the value, so "a = b=c" gives "b=c".
    QByteArray value = trimBlanks(QByteArrayView(text).sliced(text.indexOf('=') + 1));
    // Quotes come off only when both ends hold the same one: "\"x\"" gives x, while "\"x'" stays
    // as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.sliced(1, value.size() - 2);
    }
    return QString::fromUtf8(value).left(MaxValueLength);
}

QList<QString> IniText::keys(const QString& section) const {
    QList<QString> result;
    const QList<Line> all = lines();
    const auto found = findSection(all, section);
    if (!found) {
        return result;
    }
    for (qsizetype i = found->firstBody; i < found->endBody; ++i) {
        if (const auto name = keyName(trimmedLine(all[i]))) {
            result.append(QString::fromUtf8(*name));
        }
    }
    return result;
}

void IniText::setValue(const QString& section, const QString& key, const QString& value) {
    static const QByteArray crlf("\r\n");
    const QList<Line> all = lines();
    const auto found = findSection(all, section);
    if (!found) {
        // A last line without an ending first gets CR LF, so the new header starts its own line; a
        // file holding only the byte-order mark gets none.
        if (bytes_.size() > contentStart(bytes_) && !bytes_.endsWith('\n') && !bytes_.endsWith('\r')) {
            bytes_ += crlf;
        }
        bytes_ += '[' + section.toUtf8() + ']' + crlf + keyLine(key, value) + crlf;
        return;
    }
    const qsizetype existing = findKey(all, *found, key);
    if (existing >= 0) {
        // Only the bytes before the line end are replaced, so the line keeps its own CR LF or LF.
        bytes_.replace(all[existing].start, all[existing].length, keyLine(key, value));
        return;
    }
    // A new key follows the last key of its section, or the header when the section has none.
    qsizetype after = found->header;
    for (qsizetype i = found->firstBody; i < found->endBody; ++i) {
        if (keyName(trimmedLine(all[i]))) {
            after = i;
        }
    }
    const Line& anchor = all[after];
    QByteArray insertion = keyLine(key, value) + crlf;
    // Only the buffer's last line can lack an ending; then a CR LF goes first so the new key does
    // not join it.
    if (!anchor.terminated()) {
        insertion.prepend(crlf);
    }
    bytes_.insert(anchor.next, insertion);
}

bool IniText::removeKey(const QString& section, const QString& key) {
    const QList<Line> all = lines();
    const auto found = findSection(all, section);
    if (!found) {
        return false;
    }
    const qsizetype index = findKey(all, *found, key);
    if (index < 0) {
        return false;
    }
    // The line goes with its ending, so no blank line remains.
    bytes_.remove(all[index].start, all[index].next - all[index].start);
    return true;
}

} // namespace vantrel
