// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/Convert.h"

#include "files/Exceptions.h"
#include "format/Ansi.h"

#include <limits>

namespace vel {

// Reads a decimal number digit by digit in a wider type and narrows it at the end. Both strToInt
// forms rest on this reading and turn its empty result into a ConvertError.
std::optional<int> tryStrToInt(QByteArrayView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        return std::nullopt;
    long long result = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        result = result * 10 + (c - '0');
        // One above the largest int passes here because the sign is applied later: 2147483648 is
        // refused below, -2147483648 is valid. Stopping at once also keeps a long run of digits
        // from overflowing result.
        if (result > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        result = -result;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(result);
}

int strToInt(QByteArrayView text) {
    const std::optional<int> value = tryStrToInt(text);
    if (!value)
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(fromAnsi(text)));
    return *value;
}

int strToInt(const QString& text) {
    return strToInt(QByteArrayView(toAnsi(text)));
}

} // namespace vel
