#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vantrel::test {

// The programs that the tests start, as the build placed them.
inline QString VantrelExe() {
    return QStringLiteral(VANTREL_EXE);
}
inline QString TestChildExe() {
    return QStringLiteral(VANTREL_TEST_CHILD);
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace vantrel::test
