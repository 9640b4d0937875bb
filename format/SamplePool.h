// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small Novice pool of Velmora's own (resources/pools/NOVICE.TST), which
// earlier installs put into the program folder as POOLS/NOVICE.TST, known by
// its bytes: a Novice pool of the learner's own is never taken for it.

#include <QByteArrayView>

namespace vel {

bool isShippedSamplePool(QByteArrayView bytes);
// Its size in bytes: a file of another size is not it, and need not be read.
qint64 shippedSamplePoolSize();

} // namespace vel
