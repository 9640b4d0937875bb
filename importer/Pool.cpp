// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/Pool.h"

namespace vel::importer {

// Totals a pool's questions and groups by walking its sub-elements anew at each call, so the
// counts follow any change to the lists.
int Pool::questionCount() const {
    int n = 0;
    for (const Subelement& s : subelements) {
        for (const Group& g : s.groups)
            n += int(g.questions.size());
    }
    return n;
}

int Pool::groupCount() const {
    int n = 0;
    for (const Subelement& s : subelements)
        n += int(s.groups.size());
    return n;
}

} // namespace vel::importer
