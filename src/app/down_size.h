#pragma once

#include <QStringList>

#include <array>
#include <chrono>
#include <initializer_list>

namespace vantrel {

// What one component group deletes, beside the executable: folders, files and favorites keys.
struct DownSizeStep {
    enum Kind { Folder, File, FavoritesKey } kind;
    const char* path;    // relative to the application directory; for a key, its section
    const char* key = nullptr;
};

struct DownSizeGroup {
    const char* checkBox; // the Down Size dialog's check box for the group
    const char* caption;
    std::initializer_list<DownSizeStep> steps;
};

// The sixteen groups in the order of their flags (arguments 2 to 17), with the names the server
// tree has on Linux.
extern const std::array<DownSizeGroup, 16> DownSizeGroups;

// Something of the group's files or folders is there in the application folder to delete.
bool DownSizeGroupIsPresent(const DownSizeGroup& group, const QString& appDir);

// The down-size mode: waits until no other process of this executable runs, deletes the groups
// whose flag is not "0" (a missing flag keeps its group), removes libraries nothing needs any
// more, and starts the program again.
void RunDownSizeMode(const QStringList& arguments);

// How long the mode waits for the other instances; after that it gives up and changes nothing.
inline constexpr std::chrono::seconds DownSizeWaitLimit{120};

} // namespace vantrel
