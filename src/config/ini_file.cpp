/*
 * Reads and edits settings files through IniText: each call loads the whole file afresh, queries
 * or changes the parsed text, and edits write the result back with ReplaceFileContents. A file
 * that cannot be opened reads as empty text, so reads give empty strings and key listings add
 * nothing.
 */
#include "ini_file.h"

#include "errors.h"
#include "file_ops.h"
#include "ini_text.h"

#include <QFile>
#include <QFileInfo>

namespace TSysKit {
namespace {

std::optional<vantrel::IniText> load(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return vantrel::IniText(in.readAll());
}

} // namespace

QString IniRead(const QString& file, const QString& section, const QString& key) {
    const auto text = load(file);
    return text ? text->value(section, key).value_or(QString()) : QString();
}

QString IniReadIfExists(const QString& file, const QString& section, const QString& key) {
    return QFileInfo::exists(file) ? IniRead(file, section, key) : QString();
}

void IniWrite(const QString& file, const QString& section, const QString& key, const QString& value) {
    std::optional<vantrel::IniText> text = load(file);
    // load gives nullopt for a missing file and for an unreadable one alike, so exists tells them
    // apart; a missing file starts as empty text and is created holding one section and one key.
    if (!text && QFileInfo::exists(file)) {
        // Present but unreadable: writing would lose its contents.
        throw vantrel::Exception(QStringLiteral("Unable to write to %1").arg(file));
    }
    if (!text) {
        text.emplace();
    }
    text->setValue(section, key, value);
    if (!ReplaceFileContents(file, text->bytes())) {
        throw vantrel::Exception(QStringLiteral("Unable to write to %1").arg(file));
    }
}

void IniDeleteKey(const QString& file, const QString& section, const QString& key) {
    auto text = load(file);
    if (text && text->removeKey(section, key)) {
        // The result of the replace is dropped, so a removal that cannot be written leaves the
        // file unchanged without an error.
        ReplaceFileContents(file, text->bytes());
    }
}

void IniSectionKeys(const QString& file, const QString& section, TStringArray& keys) {
    if (const auto text = load(file)) {
        keys.append(text->keys(section));
    }
}

} // namespace TSysKit
