// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Study.h"

namespace vel::practice {

// One span for each group, in the same order, so an index fits both lists.
QList<GroupSpan> Deck::spans() const {
    QList<GroupSpan> out;
    for (const Group& g : groups)
        out.append({g.subelement, g.first, g.end});
    return out;
}

} // namespace vel::practice
