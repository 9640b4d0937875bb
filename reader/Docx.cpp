// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/Docx.h"

#include "importer/Limits.h"

#include <algorithm>
#include <memory>
#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <zip.h>

namespace vel::importer {
namespace {

// Turns the bytes of a .docx archive into lines of text and a list of pictures. readDocxBytes
// drives the work: it opens the archive in memory, checks its member count and declared sizes,
// parses the text part and, only if that showed pictures, resolves their relationship ids to
// members and reads those. The member reads share one OpenArchive, whose running total bounds what
// they expand to together. Both XML parts go through GuardedXml, whose next() has to be the one
// way forward because it keeps the depth count. Results gather in a local DocxText and reach the
// caller on success alone.
const QStringList wordNamespaces = {
    QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main"),
    QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main"),
};
const QStringList drawingNamespaces = {
    QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"),
    QStringLiteral("http://purl.oclc.org/ooxml/drawingml/main"),
};
const QStringList relationshipNamespaces = {
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
    QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships"),
};
const QString vmlNamespace = QStringLiteral("urn:schemas-microsoft-com:vml");
const QString compatibilityNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");

// The Symbol font's characters from 0x20 to 0x7E and from 0xA0 to 0xFE.
constexpr char16_t symbolLow[95] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,
};
// Indexed by code minus 0xA0. The entry for 0xF0 is itself U+FFFD, so that code counts as unknown
// although it lies in range.
constexpr char16_t symbolHigh[95] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0xFFFD, 0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,
};

// Each list holds the transitional and the strict URI of one vocabulary, so a document written in
// either form is read alike. The comparison is exact.
bool isIn(const QStringList& namespaces, QStringView uri) {
    for (const QString& n : namespaces) {
        if (uri == n)
            return true;
    }
    return false;
}

// Matches by namespace URI rather than by prefix, since a document may bind any prefix. An
// attribute that is absent and one that is present but empty both give an empty string.
QString attribute(const QXmlStreamAttributes& attributes, const QStringList& namespaces,
                  QStringView name) {
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == name && isIn(namespaces, a.namespaceUri()))
            return a.value().toString();
    }
    return QString();
}

struct ZipCloser {
    // Discarding frees the handle without writing anything back. It cannot fail, whereas zip_close
    // can, and then leaves the archive open.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

// An archive opened from bytes in memory, and the bytes its members have
// expanded to so far.
struct OpenArchive {
    Archive archive;
    // Grows over all readMember calls on this archive and is never set back. The blocks of a
    // member that was refused halfway stay counted.
    qint64 expanded = 0;
    bool exhausted = false; // a member took the total past its limit
};

QString sizeInMb(qint64 bytes) {
    // Whole units of 1048576 bytes, rounded down: 67108864 gives 64, and anything below 1048576
    // gives 0.
    return QString::number(bytes >> 20);
}

// Reads a member whole, refusing one that declares or expands to more than
// the limit of a member, or that takes the archive's total past its limit.
bool readMember(OpenArchive& open, const QString& name, qint64 limit, QByteArray& bytes,
                QString& error) {
    zip_t* archive = open.archive.get();
    const QByteArray encoded = name.toUtf8();
    // The lookup ignores case, so a caller that remembers members by name has to fold case as
    // well.
    const zip_int64_t index = zip_name_locate(archive, encoded.constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        error = QStringLiteral("the archive holds no %1").arg(name);
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A member that declares too much is refused before anything is decompressed. The declaration
    // may be absent or too low, so the loop below counts the real bytes again.
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(limit)) {
        error = QStringLiteral("%1 would expand to more than %2 MB").arg(name, sizeInMb(limit));
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file) {
        error = QStringLiteral("%1 cannot be read (%2)")
                    .arg(name, QString::fromUtf8(zip_strerror(archive)));
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            error = QStringLiteral("%1 cannot be read (%2)")
                        .arg(name, QString::fromUtf8(zip_file_strerror(file)));
            zip_fclose(file);
            return false;
        }
        if (n == 0)
            break;
        // Both bounds are tested before the block is added, so neither bytes nor the total ever
        // passes its limit. With a limit of 100000, a first block of 65536 is kept and a second
        // one of 40000 is refused, as 105536 is too many.
        if (bytes.size() + n > limit) {
            error = QStringLiteral("%1 is larger than %2 MB").arg(name, sizeInMb(limit));
            zip_fclose(file);
            return false;
        }
        if (open.expanded + n > maxArchiveExpandedSize) {
            // Tells this failure from that of a single bad member: readDocxBytes carries on
            // without an unreadable picture, but gives up the document when the total is spent.
            open.exhausted = true;
            error = QStringLiteral("the archive expands to more than %1 MB")
                        .arg(sizeInMb(maxArchiveExpandedSize));
            zip_fclose(file);
            return false;
        }
        open.expanded += n;
        bytes.append(buffer, qsizetype(n));
    }
    zip_fclose(file);
    return true;
}

// What every XML part is read with: entities expand to little, and a
// document type declaration (which no Word document holds, and which is
// where entities are declared) or elements nested past the bound end the
// reading with an error.
class GuardedXml {
public:
    explicit GuardedXml(const QByteArray& xml) {
        buffer_.setData(xml);
        buffer_.open(QIODevice::ReadOnly);
        // The reader keeps only a pointer to the buffer, which is why the buffer is a member and
        // lives as long as the reader does.
        reader.setDevice(&buffer_);
        reader.setEntityExpansionLimit(maxXmlEntityExpansion);
    }
    // The next token; false at the end or on an error (the reader's own or
    // the guard's).
    bool next() {
        // A guard error is final: from then on each call returns false without touching the
        // reader, so no caller can read on past a refused declaration or depth.
        if (reader.atEnd() || !guardError.isEmpty())
            return false;
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            guardError = QStringLiteral("it declares a document type");
            return false;
        }
        // On a start tag depth_ already counts the new element, and on an end tag it no longer
        // counts the closed one. For <a><b/></a> it runs 1, 2, 1, 0. The two loops below rely on
        // this.
        if (token == QXmlStreamReader::StartElement && ++depth_ > maxXmlDepth) {
            guardError =
                QStringLiteral("its elements are nested more than %1 deep").arg(maxXmlDepth);
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth_;
        return !reader.hasError();
    }
    // Skips the rest of the current element, counting its depth.
    void skipCurrentElement() {
        const int depth = depth_;
        // Called on a start tag at depth 5, it goes on until the matching end tag brings the depth
        // to 4. That end tag is consumed, so the caller's next token is the one after it.
        while (depth_ >= depth && next()) {
        }
    }
    // The text of the current element, without that of its children.
    QString elementText() {
        QString text;
        const int depth = depth_;
        while (next() && depth_ >= depth) {
            // Text found deeper than the element belongs to a child and is passed over. The loop
            // ends on the element's own end tag, which the caller therefore does not see.
            if (depth_ == depth && reader.isCharacters())
                text += reader.text();
        }
        return text;
    }
    // next() returns false at a proper end and on an error alike, so callers ask here after their
    // loop to tell the two apart.
    bool failed() const { return reader.hasError() || !guardError.isEmpty(); }
    QString errorText() const { return guardError.isEmpty() ? reader.errorString() : guardError; }

    // Public so that callers can look at the current token. Advancing it directly would leave
    // depth_ wrong and pass by the guard.
    QXmlStreamReader reader;
    QString guardError;

private:
    QBuffer buffer_;
    int depth_ = 0;
};

struct Relationship {
    QString target;
    bool external = false;
};

bool readRelationships(const QByteArray& xml, QHash<QString, Relationship>& out, QString& error) {
    GuardedXml xmlReader(xml);
    QXmlStreamReader& reader = xmlReader.reader;
    while (xmlReader.next()) {
        if (reader.tokenType() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        Relationship r;
        r.target = a.value(QStringLiteral("Target")).toString();
        // A relationship without a TargetMode compares as an empty string and so counts as
        // internal.
        r.external =
            a.value(QStringLiteral("TargetMode")).compare(u"External", Qt::CaseInsensitive) == 0;
        // When an id occurs twice the later entry replaces the earlier one, so the bound below
        // counts distinct ids.
        out.insert(a.value(QStringLiteral("Id")).toString(), r);
        if (out.size() > maxArchiveMembers) {
            error = QStringLiteral("word/_rels/document.xml.rels holds more than %1 relationships")
                        .arg(maxArchiveMembers);
            return false;
        }
    }
    if (xmlReader.failed()) {
        error = QStringLiteral("word/_rels/document.xml.rels is not well-formed XML (%1)")
                    .arg(xmlReader.errorText());
        return false;
    }
    return true;
}

} // namespace

char32_t symbolFontCharacter(unsigned code) {
    // Codes may come shifted into the private use area. 0xF061 becomes 0x61, which is index 65 of
    // symbolLow and gives 0x03B1. Codes in neither range, such as 0x7F to 0x9F or 0xFF, fall
    // through to U+FFFD.
    if (code >= 0xF000 && code <= 0xF0FF)
        code -= 0xF000;
    if (code >= 0x20 && code <= 0x7E)
        return symbolLow[code - 0x20];
    if (code >= 0xA0 && code <= 0xFE)
        return symbolHigh[code - 0xA0];
    return 0xFFFD;
}

bool looksLikeZip(const QByteArray& head) {
    // The first signature opens a member's header. The second is the end record, with which an
    // archive without members begins.
    return head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06");
}

// Walks the target part by part, starting from word/ unless it begins with a slash.
// "../media/a.png" removes "word" and gives "media/a.png"; "../../a.png" finds nothing left to
// remove and gives an empty name. Empty parts and "." are dropped.
QString relationshipMember(const QString& target) {
    QString path = target;
    path.replace(u'\\', u'/');
    QStringList parts;
    if (!path.startsWith(u'/'))
        parts << QStringLiteral("word");
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts << part;
    }
    return parts.join(u'/');
}

// Makes one pass over the tokens, with a stack of open paragraphs whose top receives the text.
// Lines and pictures go to out as they are found, so after a failure out holds a part of them. The
// caller should pass an empty DocxText, since picture positions count the lines already there.
bool readDocumentXml(const QByteArray& xml, DocxText& out, QString& error) {
    GuardedXml xmlReader(xml);
    QXmlStreamReader& reader = xmlReader.reader;
    // The text of each open paragraph; a paragraph inside another (in a text
    // box) becomes a line of its own.
    QStringList open;
    // A count rather than a flag, because a run can hold a text box with runs of its own: the end
    // of an inner run must not end the outer one.
    int runDepth = 0;
    QString tooLong;
    bool tooMany = false; // more pictures than the archive may hold members
    auto append = [&](QStringView text) {
        // Text outside any paragraph has no line to go to and is dropped.
        if (open.isEmpty())
            return;
        if (open.last().size() + text.size() > maxSourceLineLength) {
            // The lambda cannot end the function itself. It leaves the message here, and the loop
            // tests it before taking another token.
            tooLong = QStringLiteral("a paragraph after line %1 holds more than %2 characters")
                          .arg(out.lines.size())
                          .arg(maxSourceLineLength);
            return;
        }
        open.last() += text;
    };
    auto addImage = [&](const QString& relId) {
        // A picture that is only linked carries no embed id, so it arrives here empty and is not
        // listed.
        if (relId.isEmpty())
            return;
        DocumentPicture image;
        image.relId = relId;
        // The number of lines finished so far. A picture inside the fourth paragraph, with three
        // lines done, gets 3 and so stands before that paragraph's own line.
        image.position = int(out.lines.size());
        if (out.images.size() < maxArchiveMembers)
            out.images.append(image);
        else
            tooMany = true;
    };
    // The two flags are tested ahead of next(), so parsing stops at the first bound passed.
    while (tooLong.isEmpty() && !tooMany && xmlReader.next()) {
        if (out.lines.size() > maxSourceLines) {
            error = QStringLiteral("word/document.xml holds more than %1 paragraphs")
                        .arg(maxSourceLines);
            return false;
        }
        const QXmlStreamReader::TokenType token = reader.tokenType();
        if (token == QXmlStreamReader::EndElement) {
            if (isIn(wordNamespaces, reader.namespaceUri())) {
                // The innermost paragraph closes first, so the line of a text box comes before
                // that of the paragraph around it.
                if (reader.name() == u"p" && !open.isEmpty())
                    out.lines.append(open.takeLast());
                else if (reader.name() == u"r" && runDepth > 0)
                    --runDepth;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView uri = reader.namespaceUri();
        const QStringView name = reader.name();
        // Of alternative content only the first choice is read; the fallback
        // repeats it for older readers.
        if (uri == compatibilityNamespace && name == u"Fallback") {
            xmlReader.skipCurrentElement();
            continue;
        }
        if (isIn(drawingNamespaces, uri) && name == u"blip") {
            addImage(attribute(reader.attributes(), relationshipNamespaces, u"embed"));
            continue;
        }
        if (uri == vmlNamespace && name == u"imagedata") {
            addImage(attribute(reader.attributes(), relationshipNamespaces, u"id"));
            continue;
        }
        // Only the element itself is passed over, not its content: the loop still visits its
        // children, which is how paragraphs wrapped in drawing elements are reached.
        if (!isIn(wordNamespaces, uri))
            continue;
        if (name == u"p") {
            open.append(QString());
        } else if (name == u"r") {
            ++runDepth;
        } else if (name == u"t") {
            append(xmlReader.elementText());
        } else if (runDepth == 0) {
            // Tab stops and the like in the properties are no text.
            continue;
        } else if (name == u"tab") {
            append(u" ");
        } else if (name == u"noBreakHyphen") {
            append(u"-");
        } else if (name == u"br" || name == u"cr") {
            const QString type = attribute(reader.attributes(), wordNamespaces, u"type");
            // A page or column break does not split the line; the text after it continues the same
            // one.
            if (type == u"page" || type == u"column")
                continue;
            if (!open.isEmpty()) {
                // The paragraph stays open with its text emptied, so "a", a break and "b" give the
                // two lines "a" and "b". The length bound starts afresh as well.
                out.lines.append(open.last());
                open.last().clear();
            }
        } else if (name == u"sym") {
            const QXmlStreamAttributes a = reader.attributes();
            const QString font = attribute(a, wordNamespaces, u"font");
            bool ok = false;
            const unsigned code = attribute(a, wordNamespaces, u"char").toUInt(&ok, 16);
            char32_t c = 0xFFFD;
            if (ok && font.compare(u"Symbol", Qt::CaseInsensitive) == 0)
                c = symbolFontCharacter(code);
            // Covers a font other than Symbol, a code that is not hexadecimal and a code without a
            // counterpart. The mark is still written, so the line shows where a character was.
            if (c == 0xFFFD)
                ++out.unknownSymbols;
            append(QString::fromUcs4(&c, 1));
        }
    }
    // The flags come before the parser's state, since a loop they ended has left the reader
    // without an error of its own.
    if (!tooLong.isEmpty()) {
        error = QStringLiteral("word/document.xml: ") + tooLong;
        return false;
    }
    if (tooMany) {
        error =
            QStringLiteral("word/document.xml shows more than %1 pictures").arg(maxArchiveMembers);
        return false;
    }
    if (xmlReader.failed()) {
        error = QStringLiteral("word/document.xml is not well-formed XML (line %1, column %2: %3)")
                    .arg(reader.lineNumber())
                    .arg(reader.columnNumber())
                    .arg(xmlReader.errorText());
        return false;
    }
    // A paragraph left open by a document cut short still counts.
    while (!open.isEmpty())
        out.lines.append(open.takeFirst());
    return true;
}

// Goes from cheap checks to costly ones: counts and declared sizes, then the text, then the
// pictures. A failure in the text or the relationships refuses the document, while a picture that
// cannot be read on its own merely stays without bytes.
bool readDocxBytes(const QByteArray& bytes, const QString& name, DocxText& out, QString& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 means libzip neither copies nor frees the data, so bytes has to stay unchanged for as
    // long as the archive is open.
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zipError);
    OpenArchive open;
    if (source) {
        // A successful open takes over the source, which then goes with the archive. After a
        // failed one it is still ours and has to be freed here.
        open.archive.reset(zip_open_from_source(source, ZIP_RDONLY, &zipError));
        if (!open.archive)
            zip_source_free(source);
    }
    if (!open.archive) {
        // The message is built before zip_error_fini, which releases what the error holds.
        error = QStringLiteral("%1 is no Word document: %2")
                    .arg(name, QString::fromUtf8(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);
    // The members' declared sizes are checked before any is read; a member
    // that expands past what it declared is stopped while it is read.
    const zip_int64_t members = zip_get_num_entries(open.archive.get(), 0);
    if (members > maxArchiveMembers) {
        error = QStringLiteral("%1 is no Word document: its archive holds %2 members, more than "
                               "%3")
                    .arg(name)
                    .arg(members)
                    .arg(maxArchiveMembers);
        return false;
    }
    // Each size is capped at one byte past the limit before it is added. One huge member still
    // takes the sum over the limit, but sizes near the top of 64 bits cannot make it wrap round to
    // a small number.
    zip_uint64_t declared = 0;
    for (zip_int64_t i = 0; i < members; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(open.archive.get(), zip_uint64_t(i), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_SIZE))
            declared += std::min<zip_uint64_t>(stat.size, zip_uint64_t(maxArchiveExpandedSize) + 1);
    }
    if (declared > zip_uint64_t(maxArchiveExpandedSize)) {
        error =
            QStringLiteral("%1 is no Word document: its archive would expand to more than %2 MB")
                .arg(name, sizeInMb(maxArchiveExpandedSize));
        return false;
    }
    QByteArray documentXml;
    QString memberError;
    if (!readMember(open, QStringLiteral("word/document.xml"), maxDocxPartSize, documentXml,
                    memberError)) {
        error = QStringLiteral("%1 is no Word document: %2").arg(name, memberError);
        return false;
    }
    DocxText text;
    if (!readDocumentXml(documentXml, text, memberError)) {
        error = QStringLiteral("%1: %2").arg(name, memberError);
        return false;
    }
    // Lets the expanded XML go before the pictures are loaded.
    documentXml.clear();
    QHash<QString, Relationship> relationships;
    // Without pictures the relationships are not needed, so a document lacking that part is still
    // read. With pictures, a missing or malformed part refuses the document.
    if (!text.images.isEmpty()) {
        QByteArray relsXml;
        if (!readMember(open, QStringLiteral("word/_rels/document.xml.rels"), maxDocxPartSize,
                        relsXml, memberError) ||
            !readRelationships(relsXml, relationships, memberError)) {
            error = QStringLiteral("%1: %2").arg(name, memberError);
            return false;
        }
    }
    // A picture whose member is missing or linked from outside keeps its
    // place with no bytes, so that the pictures after it keep theirs. A
    // member named by several pictures is read once.
    QHash<QString, QByteArray> read;
    for (DocumentPicture& image : text.images) {
        const auto found = relationships.constFind(image.relId);
        if (found == relationships.constEnd() || found->external)
            continue;
        image.member = relationshipMember(found->target);
        if (image.member.isEmpty())
            continue;
        // Folded to match the lookup in readMember, which ignores case: "word/media/A.png" and
        // "word/media/a.png" are one member and are expanded once.
        const QString key = image.member.toLower();
        if (const auto done = read.constFind(key); done != read.constEnd()) {
            image.bytes = *done;
            continue;
        }
        QByteArray bytes;
        if (readMember(open, image.member, maxDocxMemberSize, bytes, memberError)) {
            image.bytes = bytes;
        } else if (open.exhausted) {
            error = QStringLiteral("%1 is no Word document: %2").arg(name, memberError);
            return false;
        }
        // A member that failed is remembered too, with empty bytes, so further pictures naming it
        // do not try it again and add to the total.
        read.insert(key, image.bytes);
    }
    // Reached only after every step has passed, so a refused document leaves the caller's out as
    // it was.
    out = text;
    return true;
}

} // namespace vel::importer
