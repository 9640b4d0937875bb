/*
 * Checked access to the lines: an index below zero or not below count() throws ListError before
 * the list is touched.
 */
#include "platform/StringList.h"

#include "platform/BoundedArray.h"
#include "platform/Exceptions.h"

namespace vel {

const QByteArray& StringList::at(int index) const {
    if (index < 0 || index >= count())
        throw ListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_lines[index];
}

void raiseRangeError() {
    throw RangeError(QStringLiteral("Range check error"));
}

} // namespace vel
