#pragma once

#include <QObject>

class QSocketNotifier;

namespace vantrel {

// SIGTERM, SIGINT and SIGHUP (log-off, system shutdown, a terminal closed, kill) arrive as a
// signal on the event loop, so that they run the same shutdown as the window's own exit.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vantrel
