// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/Console.h"

namespace vel {

// Encodes the text for the locale, then writes it with a line break.
void printLine(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace vel
