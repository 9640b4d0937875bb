// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bounds on what the importer reads. Every input comes from outside and
// may be made to exhaust memory or time; each bound lies far above what a
// published pool needs (its documents are under 1 MB, their text part under
// 3 MB, some 10,000 paragraphs, the longest under 2,000 characters) and far
// below what would hurt. An input past a bound is refused with a message
// and nothing is written.

#include <QtGlobal>

namespace vel::importer {

// A Word document's archive: the members it may hold, and the bytes all the
// members it reads may expand to (each member on its own is bounded by
// maxDocxMemberSize in Docx.h). Its XML parts (the text, the relationships)
// are bounded lower: the XML reader holds a run of text whole, in twice its
// bytes, and the text of a published pool is under 3 MB.
constexpr int maxArchiveMembers = 1000;
constexpr qint64 maxArchiveExpandedSize = qint64(64) * 1024 * 1024;
constexpr qint64 maxDocxPartSize = qint64(16) * 1024 * 1024;

// XML: elements nested deeper than this, and the characters one entity may
// expand to (a Word document declares no entities at all).
constexpr int maxXmlDepth = 256;
constexpr int maxXmlEntityExpansion = 1024;

// The text of one input: its lines, and the characters of one line.
constexpr int maxSourceLines = 200000;
constexpr int maxSourceLineLength = 20000;

// The pages of a PDF document and the time its reading may take are bounded
// in Pdf.h (maxPdfPages, maxPdfSeconds).

} // namespace vel::importer
