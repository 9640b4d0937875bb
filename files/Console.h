// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line tools' output: one line of text to a standard stream.

#include <cstdio>
#include <QString>

namespace vel {

// Writes text in the local encoding and a line break to stream.
void printLine(std::FILE* stream, const QString& text);

} // namespace vel
