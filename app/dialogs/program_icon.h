#pragma once

#include <QIcon>

namespace morvel {

// The program's icon (a padlock on a dark blue tile), drawn at the sizes
// window systems ask for; app/desktop/morvel.svg is the same picture for desktops.
QIcon ProgramIcon();

} // namespace morvel
