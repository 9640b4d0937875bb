// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bounds on what the importer reads, every one of them, each with its
// reason. Every input comes from outside and may be made to exhaust memory
// or time; each bound lies far above what a published pool needs (its
// documents are under 1 MB, their text part under 3 MB, some 10,000
// paragraphs, the longest under 2,000 characters, some 30 figures of under
// a million pixels each) and far below what would hurt. An input past a
// bound is refused with a message and nothing is written.

#include <QtGlobal>

namespace vel::importer {

// Whether this is a build with AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitizerBuild = true;
#else
constexpr bool sanitizerBuild = false;
#endif
#else
constexpr bool sanitizerBuild = false;
#endif

// Builds with AddressSanitizer run the same work several times slower; their
// time limits are scaled by this factor, so that the tests of a published
// pool never meet them on a loaded machine.
constexpr int slowBuildFactor = sanitizerBuild ? 8 : 1;

// --- Files ---------------------------------------------------------------

// The largest text file read (a published pool's text export is under
// 1 MB), the largest PDF file (a published pool's is under 2 MB), and the
// question files of a hamexam folder together (under 1 MB), which the
// reader process reads whole before it parses any.
constexpr qint64 maxTextFileSize = 64 * 1024 * 1024;
// The largest question file of a hamexam folder: one question, under 2 KB.
constexpr qint64 maxQuestionFileSize = 1024 * 1024;
// The largest Word document read (a published one is under 1 MB), and the
// largest member of its archive read (a picture, or the text part); a
// picture given on the command line is bounded as a member is.
constexpr qint64 maxDocxFileSize = 64 * 1024 * 1024;
constexpr qint64 maxDocxMemberSize = 64 * 1024 * 1024;

// --- Word documents -------------------------------------------------------

// A Word document's archive: the members it may hold, and the bytes all the
// members it reads may expand to. Its XML parts (the text, the
// relationships) are bounded lower: the XML reader holds a run of text
// whole, in twice its bytes, and the text of a published pool is under 3 MB.
constexpr int maxArchiveMembers = 1000;
constexpr qint64 maxArchiveExpandedSize = qint64(64) * 1024 * 1024;
constexpr qint64 maxDocxPartSize = qint64(16) * 1024 * 1024;

// XML: elements nested deeper than this, and the characters one entity may
// expand to (a Word document declares no entities at all).
constexpr int maxXmlDepth = 256;
constexpr int maxXmlEntityExpansion = 1024;

// --- Text ---------------------------------------------------------------------

// The text of one input: its lines, and the characters of one line.
constexpr int maxSourceLines = 200000;
constexpr int maxSourceLineLength = 20000;

// --- PDF files -------------------------------------------------------------

// The most pages a PDF file read may have (a published pool has under 100),
// and the longest its text and then its pictures may take each: a published
// pool takes a third of a second in all (about a second and a half with
// AddressSanitizer), and the whole import of any file stays under 10 s.
constexpr int maxPdfPages = 1000;
constexpr int maxPdfSeconds = 4 * slowBuildFactor;

// The most bytes a picture's data may decode to.
constexpr qint64 maxPdfStreamSize = 64 * 1024 * 1024;
// The most bytes the content of one page, with the form objects it draws,
// may decode to. A published page's content is under 100 KB; a page past
// the bound is refused before its text is laid out, as Poppler's layout of
// one string or array operand of gigabytes cannot be stopped half way, and
// Poppler and QPDF each hold an array's every number as an object of its
// own (one array of 7 MB of "0 " took 1 GB).
constexpr qint64 maxPdfContentSize = 2 * 1024 * 1024;

// The filters of one stream read (a published picture has one or two), and
// the bytes the colour table of an indexed picture may decode to (256
// colours of 4 components take 1 KB).
constexpr int maxPdfFilters = 16;
constexpr qint64 maxPdfColourTableSize = 4096;

// The content walk that finds the pictures a page draws: form objects
// nested deeper than this are not followed (a published page draws none),
// the images noted in a document at most, the operands kept for one
// operator (cm takes six) and the graphics states saved (q) at once.
constexpr int maxFormDepth = 8;
constexpr int maxDrawn = 10000;
constexpr int maxOperands = 16;
constexpr int maxSavedStates = 256;

// The most picture data the read ahead of a PDF file's pictures keeps
// before the end of the text is known, and the most images it notes.
constexpr qint64 readAheadBytes = 64 * 1024 * 1024;
constexpr qsizetype readAheadImages = maxDrawn;

// --- Pictures ---------------------------------------------------------------

// Pictures larger than this on a side, or holding more pixels (64 MB
// decoded at 4 bytes a pixel), are refused from their header, before they
// are decoded.
constexpr int maxPictureSide = 16384;
constexpr qint64 maxPicturePixels = qint64(16) * 1024 * 1024;
// The pixels all the pictures of one document may decode to, each picture
// counted once however often it is drawn: a published pool's some 30
// figures decode to under 10 million. Past it the document is refused, so
// that neither a document of many large pictures nor one drawing a large
// picture on every page takes gigabytes or minutes.
constexpr qint64 maxDocumentPixels = 64 * 1000 * 1000;
// Each figure is also kept at its source's resolution, as a PNG file beside
// its BMP (format/FigureName.h, figureSourceName), so that a window with
// more room than the figure window draws it sharp; a picture past this on
// a side has none (the BMP alone is kept), nor one whose PNG would be
// larger than maxSourcePngBytes.
constexpr int maxSourcePictureSide = 4096;
constexpr qsizetype maxSourcePngBytes = 32 << 20;

// --- The reader process ----------------------------------------------------

// Every outside document is read in a process of its own (ReaderChild.h),
// held to these whatever it holds. Its address space: a published pool's
// PDF is read in about 240 MB of it (50 MB resident), and the whole import
// stays under 600 MB.
constexpr qint64 maxReaderMemory = qint64(512) * 1024 * 1024;
// Its wall-clock time, a kill and not a check: each of the reader's own
// limits (4 s for a PDF file's text and 4 for its pictures, which overlap)
// comes first, and the whole import of any file stays under 10 s.
constexpr int maxReaderSeconds = 8;
// Its processor time, for all its threads: a backstop should the importer
// be stopped while the reader runs.
constexpr int maxReaderCpuSeconds = 16;
// The readers of one run, each within the bounds above, that run at once:
// the inputs of a command (the three PDF files of an install) and the
// pictures given by name are read side by side, so the run waits for the
// slowest, not for all in turn. Four at most, so that their address
// spaces together stay within 2 GB.
constexpr int maxReadersAtOnce = 4;
// What it may give back: the lines of a text of at most maxTextFileSize
// bytes, and the pictures fitted to the figure area (640 KB each at most).
constexpr qint64 maxReaderResultSize = qint64(128) * 1024 * 1024;

} // namespace vel::importer
