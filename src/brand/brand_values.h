#pragma once

#include <QString>

namespace vantrel {

// What the user asks of a rebranded copy; named after the Brand.ini keys that hold them.
struct BrandValues {
    QString splashfilename, title, iconfile;
    QString toolbar, statusbar, trayicon, fullscreen;
    QString ip;
    int port = 80;
    QString outputdir;
    QString copyfilestoharddisk, includemysql;
};

} // namespace vantrel
