#pragma once

namespace vantrel {

// A shippable folder carries its own Qt runtime in bin/qt; this points Qt there, before anything
// of Qt's is loaded. A folder without it uses the system's Qt.
void UseBundledRuntime();

} // namespace vantrel
