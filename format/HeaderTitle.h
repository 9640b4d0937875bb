// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The titles of the two header lines as the program shows them: the line
// after its keyword and designator (12 characters of a sub-element header, 8
// of a group header), with two blanks inserted after its first colon, or in
// front where it has none.

#include "format/Ansi.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vel {

inline QString headerTitle(QByteArrayView line, int dropped) {
    QByteArray title = line.size() > dropped ? line.sliced(dropped).toByteArray() : QByteArray();
    const qsizetype colon = title.indexOf(':');
    title.insert(colon < 0 ? 0 : colon + 1, "  ");
    return fromAnsi(title);
}

inline QString subelementTitle(QByteArrayView line) {
    return headerTitle(line, 12);
}

inline QString groupTitle(QByteArrayView line) {
    return headerTitle(line, 8);
}

} // namespace vel
