// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reader process gives back to the importer: an input's reading
// (its pools' questions, titles, findings, and its pictures already decoded
// and fitted to the figure area) or one picture, in a plain format of the
// importer's own. The importer takes nothing else from the process, and
// reads this with every count and length checked against the bytes left, so
// that a reader gone wrong can make it refuse but never allocate past the
// bytes it was given or read past them.

#include "importer/Inputs.h"

#include <QByteArray>
#include <QString>

namespace vel::importer {

// The exit code of a reader process that ran out of memory (std::bad_alloc).
constexpr int readerOutOfMemoryExit = 71;
// The exit code of a reader that could not put its filter of system calls
// in place (Sandbox.h) and was not told to read without it: it parsed
// nothing, and its standard output holds the reason, in at most
// maxNoFilterReason bytes of UTF-8.
constexpr int readerNoFilterExit = 72;
constexpr qsizetype maxNoFilterReason = 512;

QByteArray encodeInputRead(const InputRead& read);
// False with the reason on bytes that are no complete reading, or that give
// more than poolsAtMost pools (one for a file, one for each licence class
// for a folder). The time and the memory it takes grow with the bytes, and
// no faster.
bool decodeInputRead(const QByteArray& bytes, InputRead& read, QString& why, qsizetype poolsAtMost);

// One picture (fitted to the figure area), or the message of its refusal.
QByteArray encodePictureRead(const FittedPicture& picture, const QString& error);
bool decodePictureRead(const QByteArray& bytes, FittedPicture& picture, QString& error,
                       QString& why);

} // namespace vel::importer
