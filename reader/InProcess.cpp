// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/InProcess.h"

#include "reader/Pictures.h"
#include "reader/ReadInput.h"

namespace vel::importer {
namespace {

// Joins reading and decoding into single calls, one for a whole input and one for a lone picture
// file, and offers both through one shared object.
InputRead inputHere(const QString& path, const QString& letters) {
    InputRead read = readInput(path, letters);
    decodeDocumentPictures(read, path);
    return read;
}

FittedPicture pictureHere(const QString& path, QString& error) {
    return decodePictureFile(gatherPicture(path), path, error);
}

} // namespace

const InProcessReading& inProcessReading() {
    // Built on the first call; later calls return the same object.
    static const InProcessReading reading{inputHere, pictureHere};
    return reading;
}

} // namespace vel::importer
