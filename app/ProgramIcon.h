// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace vel {

// The program's icon (resources/velmora.png), from its pixels built into the
// program: no image reader is started for it.
QIcon programIcon();

} // namespace vel
