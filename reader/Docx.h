// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a Word document (.docx): its paragraphs become lines and its
// embedded pictures are kept in document order with the place where they
// stand among the lines. Only the archive's own members are read: the
// document's text, its relationships and the pictures they name.

#include "importer/DocumentPicture.h"
#include "importer/Limits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel::importer {

struct DocxText {
    QStringList lines;
    QList<DocumentPicture> images; // the pictures embedded, in document order
    // Symbol-font characters with no Unicode counterpart the reader knows,
    // written as U+FFFD.
    int unknownSymbols = 0;
};

// Whether bytes begin like a zip archive.
bool looksLikeZip(const QByteArray& head);

// Reads a document from its bytes; name stands for it in messages. Refuses
// an archive past the bounds of Limits.h: too many members, members that
// declare or expand to too many bytes, XML nested too deep or declaring a
// document type, too many or too long paragraphs, too many pictures.
bool readDocxBytes(const QByteArray& bytes, const QString& name, DocxText& out, QString& error);

// The lines of the text part of a document (word/document.xml) and its
// pictures, by relationship id, without their bytes. Returns false with a
// message on text that is not well-formed.
bool readDocumentXml(const QByteArray& xml, DocxText& out, QString& error);

// The character a Symbol-font character code (w:sym, 0x20-0xFE or
// 0xF020-0xF0FE) stands for, or U+FFFD.
char32_t symbolFontCharacter(unsigned code);

// The member a relationship target names, relative to word/: "media/a.png"
// gives "word/media/a.png", "/word/media/a.png" gives the same, and a target
// that climbs out of the archive gives an empty name.
QString relationshipMember(const QString& target);

} // namespace vel::importer
