/*
 * Walks the text once with two flags, inArgument for an argument that has begun and quoted for an
 * open quoted run. Characters are appended to current, and current is pushed at each unquoted
 * blank and at the end.
 */
#include "command_line.h"

namespace vantrel {

QStringList SplitCommandLine(const QString& text) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text.at(i);
        if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument) {
                arguments.append(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        // Set before quotes are handled, so "" on its own yields one empty argument.
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype slashes = 0;
            while (i < size && text.at(i) == QLatin1Char('\\')) {
                ++slashes;
                ++i;
            }
            if (i < size && text.at(i) == QLatin1Char('"')) {
                // Three backslashes and a quote give one backslash and a literal quote. Four give
                // two backslashes and leave the quote to the branch below, which toggles quoting.
                current.append(QString(slashes / 2, QLatin1Char('\\')));
                if (slashes % 2 == 1) {
                    current.append(QLatin1Char('"'));
                    ++i;
                }
            } else {
                current.append(QString(slashes, QLatin1Char('\\')));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Inside a quoted run, "" gives one quote and keeps the run open; outside one, each
            // quote only toggles.
            if (quoted && i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                current.append(QLatin1Char('"'));
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current.append(c);
        ++i;
    }
    // An unclosed quote is not an error: the text read so far becomes the last argument.
    if (inArgument) {
        arguments.append(current);
    }
    return arguments;
}

} // namespace vantrel
