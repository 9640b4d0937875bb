#include "pool/PoolCatalog.h"

namespace vel {

PoolArgument splitPoolArgument(const QString& argument) {
    // p is the position, counted from 1, of the last character of the first
    // "TST"; the file name is the first p characters.
    // The arguments all hold a "TST"; without one the position is 0, as a
    // search that finds nothing gives, and p is 2.
    const qsizetype p = argument.indexOf(QLatin1String("TST")) + 1 + 2;
    return {argument.left(p), argument.mid(p)};
}

} // namespace vel
