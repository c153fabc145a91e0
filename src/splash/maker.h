#pragma once

#include <QString>

// Who makes the program: shown in the About box and reached from the tray menu. Settings of the
// build, kept in this one place.
namespace vantrel::Maker {

inline const QString SiteName = QStringLiteral("vantrel.app");
inline const QString ContactMail = QStringLiteral("contact@vantrel.app");
inline const QString Website = QStringLiteral("https://vantrel.app");

} // namespace vantrel::Maker
