// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pool a practice session works on, found, read and refused as the
// program does, and turned into the deck the sessions show.

#include "session/Study.h"

#include <optional>
#include <QString>

namespace vel::practice {

// The catalogue entry of the pool to practise in dir (ending with its
// separator): the one of the title letter named, when it is present; else
// the lowest pool in force present (Technician, General, Extra), then the
// Advanced pool, and the sample Novice pool only when there is no other.
// None when no pool (or not the one named) is present.
std::optional<int> choosePool(const QString& dir, QChar named);

struct DeckLoad {
    Deck deck;
    QString path;    // the pool file as it lies on disk
    QString letters; // of its review file and journal ("Tec")
    QString problem; // why it cannot be practised; then deck is empty
    bool ok() const { return problem.isEmpty(); }
};
DeckLoad loadDeck(const QString& dir, int entry);

} // namespace vel::practice
