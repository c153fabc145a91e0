#pragma once

#include <QCoreApplication>

namespace vantrel::test {

// An application object for a test without windows that needs Qt's event loop (sockets, file
// watches), for as long as it lives.
class EventLoop {
public:
    EventLoop() = default;

private:
    int argc_ = 1;
    char name_[16] = "vantrel-test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
};

} // namespace vantrel::test
