// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's text front: any bytes as a text export of a published pool
// (ids, headers, questions, answers, errata, the end marker), imported into
// an empty program folder. Whatever the importer accepts, the program's own
// whole-file check accepts too; a refusal writes nothing; see
// ImportHarness.h for the rest.

#include "fuzz/FuzzCheck.h"
#include "fuzz/ImportHarness.h"
#include "reader/Docx.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace vel;
using namespace vel::importer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ImportReport& report = fuzz::importAndCheck(input, QStringLiteral("pool.txt"));
    // One input holds one pool; a text (not an archive) holds no pictures.
    fuzz::require(report.pools.size() <= 1,
                  QStringLiteral("one text gave %1 pools").arg(report.pools.size()));
    if (!looksLikeZip(input.first(std::min<qsizetype>(input.size(), 4)).toByteArray())) {
        for (const PoolReport& pool : report.pools)
            fuzz::require(pool.figures.isEmpty(), QStringLiteral("a text gave figures"));
    }
    return 0;
}
