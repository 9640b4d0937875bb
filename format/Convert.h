// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArrayView>
#include <QString>

namespace vel {

// A whole decimal number, optionally signed and preceded by blanks, with
// nothing after it, in the range of a signed 32-bit integer. Anything else
// raises ConvertError "'<text>' is not a valid integer value".
int strToInt(QByteArrayView text);
inline int strToInt(const QByteArray& text) {
    return strToInt(QByteArrayView(text));
}
int strToInt(const QString& text);

// The same reading without raising: nothing where strToInt would raise.
std::optional<int> tryStrToInt(QByteArrayView text);

} // namespace vel
