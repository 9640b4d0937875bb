// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sample Novice pool that came with Velmora (resources/pools/NOVICE.TST),
// as the importer meets it in a program folder. Velmora opens the lowest
// class present at start, so a program folder that still holds the sample
// opens it rather than a published pool imported beside it. The importer
// moves the sample aside then, and only the sample, byte for byte (the
// file-format library's rule, format/SamplePool.h): a Novice pool of the
// learner's own is never touched.

#include <QString>

namespace vel::importer {

// Whether the entry at path is a regular file (not a symbolic link) holding
// exactly the sample's bytes.
bool isSamplePool(const QString& path);

// Where the sample of POOLS/ is kept: "NOVICE.TST.sample" beside it, or
// "NOVICE.TST.sample-2", "-3" ... when that name is taken (never replaced);
// empty when every name up to "-100" is taken.
QString sampleKeptPath(const QString& samplePath);

} // namespace vel::importer
