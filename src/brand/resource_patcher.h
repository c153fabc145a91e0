#pragma once

#include "../config/resource_table.h"

#include <QByteArray>
#include <QString>

// Rewrites the resources of an executable that is not running: its icon group and its named data
// resources. Every change reaches the file at once or not at all; a failure leaves it byte for
// byte as it was.
namespace TSysKit {

// Writes the data as the RCDATA resource of that name, language 0, keeping every other resource.
// Does nothing, and reports nothing, when the file is missing, cannot be made writable or cannot
// be patched.
void SetExeDataResource(const QString& executable, const QString& name, const QByteArray& data);
// Clears the file's read-only attribute, then ReplaceMainIcon; nothing when that fails.
void SetExeIcon(const QString& executable, const QString& icoFile);

} // namespace TSysKit

namespace vantrel {

// Replaces the icon group MAINICON and its images with the images of the icon file (ids 1 to N,
// language 1033, the old group's header words kept). Raises "Resource update error: ..." or the
// EFileError of reading the icon file.
void ReplaceMainIcon(const QString& executable, const QString& icoFile);

// The language of the first variant of the resource, 0 when there is none.
quint16 GetResourceLanguage(const ResourceTable& table, quint16 type, const ResourceName& name);

inline constexpr qint64 IconFileLimit = 1048576;

// Set (to anything) in the environment of a patch command, the patched file is on the disk when
// the command ends. The settings change sets it: it patches the installed program, which a crash
// or a stick pulled out right after must find whole. The Rebrand build does not: it patches a new
// copy in a folder that it writes without flushing anyway.
inline constexpr char DurablePatchVariable[] = "VANTREL_DURABLE_PATCH";

} // namespace vantrel
