#pragma once

namespace TSysKit {

// True when the port is outside 0..65535 or a listening TCP socket cannot be opened on it, on
// 127.0.0.1 when local-only, else on all interfaces. The socket is closed again at once.
bool IsPortInUse(int port, bool localOnly);
// The first port from the first one upward that is not in use; -1 when none is free.
int FindFreePort(int first, bool localOnly);
// Something accepts TCP connections on 127.0.0.1 at that port.
bool AcceptsConnections(int port);
// That very process holds a socket listening on the port: a server counts as started only when it
// is its own listener, not when whatever took the port first answers there.
bool ProcessListensOn(unsigned id, int port);

} // namespace TSysKit
