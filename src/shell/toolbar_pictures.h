#pragma once

#include <QIcon>

namespace vantrel {

// The browser windows' own pictures, drawn at the size they are shown at so that they stay sharp.
enum class Picture { Back, Forward, Refresh, Stop, Home, Rebrand, Go, Address, Menu };

QIcon PictureIcon(Picture picture, int width, int height);

} // namespace vantrel
