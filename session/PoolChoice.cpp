// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PoolChoice.h"

#include "format/PoolCatalog.h"

namespace vel::practice {

std::optional<int> choosePool(const QString& dir, QChar named) {
    if (!named.isNull()) {
        const PoolEntry* entry = poolOfLetter(named.toUpper());
        const int k = entry ? static_cast<int>(entry - poolEntries.data()) : -1;
        if (k >= 0 && poolPresent(dir, k))
            return k;
        return std::nullopt;
    }
    // Technician, General, Extra, Advanced, Novice.
    for (int k : {1, 2, 4, 3, 0}) {
        if (poolPresent(dir, k))
            return k;
    }
    return std::nullopt;
}

QString refusalText(const StudyPoolLoad& load) {
    if (load.ok() || load.problem == StudyPoolLoad::Problem::Refused)
        return load.text;
    return QStringLiteral("Sorry--") + load.text;
}

} // namespace vel::practice
