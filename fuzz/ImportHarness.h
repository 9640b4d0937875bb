// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the importer's fuzz targets share: one working folder per process
// (in memory, /dev/shm, where there is one), a run of the importer on one
// input written into it, and the checks that hold for any run, whatever
// the input:
//  - a run that writes nothing but reports success, or writes anything
//    while reporting a refusal or a failure, is a fault: a refused run
//    leaves the program folder empty;
//  - every pool file written passes the program's own whole-file check and
//    has exactly the lines of the pool the run reports;
//  - every figure written is a 24-bit BMP within the figure window's area,
//    named as a file directly in Bitmaps;
//  - the files in the folder are exactly those the run reports written;
//  - every message line begins "velmora-import: ".

#include "importer/Import.h"

#include <QByteArrayView>
#include <QString>

namespace vel::fuzz {

// Writes the bytes as the file name in the working folder, imports it into
// an empty program folder beside it and checks the run; then empties the
// program folder again. The report stays valid until the next call.
const importer::ImportReport& importAndCheck(QByteArrayView input, const QString& fileName);

// The input file of the last run.
QString lastInputPath();

} // namespace vel::fuzz
