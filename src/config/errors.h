#pragma once

#include <QString>
#include <stdexcept>

namespace vantrel {

// The program's general error: a message meant for the user, shown as it stands.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace vantrel
