#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// A settings file held as its bytes, read and edited the way the desktop's profile-file functions
// do: a leading UTF-8 byte-order mark is skipped; lines end at CR, LF or CR LF; "[name]" opens a
// section (a "[" needs a "]" after it); a key line splits at its first "="; only the first section
// and the first key of a name count; names compare without regard to case. An edit changes only
// the line it concerns, so every other byte of the file stays as it was.
class IniText {
public:
    explicit IniText(QByteArray bytes = {});

    const QByteArray& bytes() const { return bytes_; }

    // The value, trimmed and with one pair of enclosing quotes removed; nullopt when absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QList<QString> keys(const QString& section) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);

    static constexpr qsizetype MaxValueLength = 2047;

private:
    struct Line {
        qsizetype start = 0;  // first byte of the line
        qsizetype length = 0; // bytes before the line end
        qsizetype next = 0;   // first byte of the following line
        bool terminated() const { return next > start + length; }
    };
    struct Section {
        qsizetype header = -1;    // index of the "[name]" line
        qsizetype firstBody = -1; // index of the first line after it
        qsizetype endBody = -1;   // index one past the section's last line
    };

    QList<Line> lines() const;
    QByteArray trimmedLine(const Line& line) const;
    std::optional<Section> findSection(const QList<Line>& lines, const QString& name) const;
    qsizetype findKey(const QList<Line>& lines, const Section& section, const QString& key) const;

    QByteArray bytes_;
};

} // namespace vantrel
