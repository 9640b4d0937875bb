// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an input gives the importer: its pools as the published text reads,
// with their pictures. The inputs are read in the reader process
// (reader/ReadInput.h); this is the form its reading takes.

#include "importer/DocumentPicture.h"
#include "importer/Limits.h"
#include "importer/PublishedText.h"

#include <QList>
#include <QString>

namespace vel::importer {

// One pool read from an input.
struct PoolSource {
    QString source; // the file or folder it came from
    ParsedText parsed;
    QuestionOrder order = QuestionOrder::AsGiven;
    QList<DocumentPicture> images; // the pictures of a document, in document order
    QString note;                  // how it was read ("Windows-1252 text"), for messages
};

struct InputRead {
    QList<PoolSource> pools;
    QString error; // the input cannot be read at all
};

} // namespace vel::importer
