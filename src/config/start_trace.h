#pragma once

// With VANTREL_TRACE=1 in the environment, each step of the start is written to standard error
// with the milliseconds since the process started ("vantrel trace: 123 ms: web server serves"), so
// that what holds the first page back can be seen. Nothing otherwise.
namespace TSysKit {

void TraceStep(const char* step);

} // namespace TSysKit
