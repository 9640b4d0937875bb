// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a file from outside whole, up to a bound: the bytes are read in
// blocks as they come, so that neither a file's announced size nor the
// bound decides what is allocated.

#include <QByteArray>
#include <QString>

namespace vel::importer {

// Reads the file at path whole into bytes. Returns false with a message
// naming the file and the reason on a file that cannot be opened or read,
// or that holds more than limit bytes.
bool readBounded(const QString& path, qint64 limit, QByteArray& bytes, QString& error);

} // namespace vel::importer
