// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pool reader and the whole-file check on any bytes, without a window:
// the reader agrees with a plain byte-by-byte reading of the lines; both
// forms of the check agree (or, with a NUL in the text, the check refuses at
// the line that holds it); a refusal names a line of the file and its
// report begins "Sorry--"; an accepted pool has 1 to 10 sub-elements of 1 to
// 11 groups, at most 700 questions and keys 1 to 4, and the index scan
// agrees with it. A fault aborts the process (see FuzzCheck.h).

#include <QByteArrayView>

namespace vel::fuzz {

// Returns whether the pool is accepted.
bool checkReader(QByteArrayView bytes);

} // namespace vel::fuzz
