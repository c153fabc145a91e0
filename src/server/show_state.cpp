/*
 * Reads the starter's requested show state from the environment; text that is not a number, or a
 * number above 0xFFFF, gives SW_SHOWNORMAL.
 */
#include "show_state.h"

#include <QString>
#include <QtGlobal>

namespace TSysKit {

std::uint16_t StartupShowState() {
    bool ok = false;
    const uint value = qEnvironmentVariable(ShowStateVariable).trimmed().toUInt(&ok);
    return ok && value <= 0xFFFF ? static_cast<std::uint16_t>(value) : SW_SHOWNORMAL;
}

} // namespace TSysKit
