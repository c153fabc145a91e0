#pragma once

#include "../config/resource_table.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// Rewrites the resources of an executable that is not running: its icon group and its named data
// resources. Every change reaches the file at once or not at all; a failure leaves it byte for
// byte as it was. Nothing here needs a Qt library: the patch commands run without one.
namespace TSysKit {

// Writes the data as the RCDATA resource of that name, language 0, keeping every other resource.
// Does nothing, and reports nothing, when the file is missing, cannot be made writable or cannot
// be patched.
void SetExeDataResource(const std::string& executable, const std::string& name, const std::string& data);
// Clears the file's read-only attribute, then ReplaceMainIcon; nothing when that fails.
void SetExeIcon(const std::string& executable, const std::string& icoFile);

} // namespace TSysKit

namespace vantrel {

// "Resource update error: ..." of ReplaceMainIcon.
class ResourceUpdateError : public std::runtime_error {
public:
    explicit ResourceUpdateError(const std::string& step) : std::runtime_error("Resource update error: " + step) {}
};

// Replaces the icon group MAINICON and its images with the images of the icon file (ids 1 to N,
// language 1033, the old group's header words kept). Raises ResourceUpdateError or the EFileError
// of reading the icon file.
void ReplaceMainIcon(const std::string& executable, const std::string& icoFile);

// The language of the first variant of the resource, 0 when there is none.
std::uint16_t GetResourceLanguage(const ResourceTable& table, std::uint16_t type, const ResourceName& name);

inline constexpr std::int64_t IconFileLimit = 1048576;

// Set (to anything) in the environment of a patch command, the patched file is on the disk when
// the command ends. The settings change sets it: it patches the installed program, which a crash
// or a stick pulled out right after must find whole. The Rebrand build does not: it patches a new
// copy in a folder that it writes without flushing anyway.
inline constexpr char DurablePatchVariable[] = "VANTREL_DURABLE_PATCH";

} // namespace vantrel
