// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/Convert.h"

#include "files/Exceptions.h"
#include "format/Ansi.h"

#include <limits>

namespace vel {

bool tryStrToInt(QByteArrayView text, int& value) {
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
        return false;
    long long result = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
        if (result > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        result = -result;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return false;
    value = static_cast<int>(result);
    return true;
}

int strToInt(QByteArrayView text) {
    int value = 0;
    if (!tryStrToInt(text, value))
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(fromAnsi(text)));
    return value;
}

int strToInt(const QString& text) {
    return strToInt(QByteArrayView(toAnsi(text)));
}

} // namespace vel
