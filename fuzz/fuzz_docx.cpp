// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's Word front: an archive and its XML, imported into an empty
// program folder (the checks of ImportHarness.h), and read once more on its
// own to check the reader and the order of the pictures.
//
// Input: bytes that begin like a zip archive are the archive. Any other
// bytes are split at NUL bytes into the members of an archive the target
// makes: word/document.xml, word/_rels/document.xml.rels, then
// word/media/image1.png, image2.png ...; so the fuzzer works on the XML and
// the pictures without having to keep the archive's checksums right.
//
// What must hold of the reading: the pictures stand in document order,
// between lines of the text; their members lie inside the archive; no
// member, paragraph or count passes its bound. Of the import: when the
// document holds as many pictures after its text as its questions name
// figures, the n-th figure in natural order is made from the n-th picture.

#include "fuzz/FuzzCheck.h"
#include "fuzz/ImportHarness.h"
#include "importer/Figures.h"
#include "importer/Limits.h"
#include "importer/PublishedText.h"
#include "reader/Docx.h"

#include <cstddef>
#include <cstdint>
#include <QHash>
#include <zip.h>

using namespace vel;
using namespace vel::importer;
using fuzz::require;

namespace {

// The archive of the members, made in memory; empty when libzip fails.
QByteArray makeArchive(const QList<QByteArrayView>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return {};
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (!archive) {
        zip_source_free(buffer);
        return {};
    }
    zip_source_keep(buffer);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray name = i == 0   ? QByteArray("word/document.xml")
                                : i == 1 ? QByteArray("word/_rels/document.xml.rels")
                                         : "word/media/image" + QByteArray::number(i - 1) + ".png";
        zip_source_t* member =
            zip_source_buffer(archive, parts[i].data(), zip_uint64_t(parts[i].size()), 0);
        if (!member || zip_file_add(archive, name.constData(), member, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(member);
            zip_discard(archive);
            zip_source_free(buffer);
            return {};
        }
    }
    QByteArray bytes;
    if (zip_close(archive) != 0) {
        zip_discard(archive);
    } else if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(qsizetype(size));
            if (zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

void checkReading(const DocxText& docx) {
    require(docx.lines.size() <= maxSourceLines + 1,
            QStringLiteral("%1 paragraphs read").arg(docx.lines.size()));
    for (const QString& line : docx.lines)
        require(line.size() <= maxSourceLineLength,
                QStringLiteral("a paragraph of %1 characters read").arg(line.size()));
    require(docx.images.size() <= maxArchiveMembers,
            QStringLiteral("%1 pictures read").arg(docx.images.size()));
    int previous = 0;
    for (const DocumentPicture& image : docx.images) {
        require(image.position >= previous && image.position <= docx.lines.size(),
                QStringLiteral("a picture at line %1 after one at %2, of %3 lines")
                    .arg(image.position)
                    .arg(previous)
                    .arg(docx.lines.size()));
        previous = image.position;
        require(!image.relId.isEmpty(), QStringLiteral("a picture without its relationship"));
        require(image.member.isEmpty() ||
                    (!image.member.startsWith(u'/') &&
                     !image.member.split(u'/').contains(QStringLiteral(".."))),
                QStringLiteral("a picture from outside the archive: %1").arg(image.member));
        require(image.member.isEmpty() ? image.bytes.isEmpty() : true,
                QStringLiteral("bytes of a picture with no member"));
        require(image.bytes.size() <= maxDocxMemberSize,
                QStringLiteral("a picture of %1 bytes").arg(image.bytes.size()));
    }
}

// The n-th picture after the text makes the n-th figure in natural order.
void checkFigureOrder(const DocxText& docx, const ImportReport& report) {
    if (report.pools.size() != 1 || report.exitCode != ExitWritten)
        return;
    const PoolReport& pool = report.pools.first();
    const ParsedText parsed = parsePublishedText(docx.lines);
    QList<DocumentPicture> pictures;
    for (const DocumentPicture& image : docx.images) {
        if (parsed.endLine < 0 || image.position > parsed.endLine)
            pictures.append(image);
    }
    const QStringList names = figureOrder(figureMentions(pool.pool));
    if (pictures.size() != names.size()) {
        require(pool.figures.isEmpty(), QStringLiteral("%1 figures written from %2 pictures for "
                                                       "%3 names")
                                            .arg(pool.figures.size())
                                            .arg(pictures.size())
                                            .arg(names.size()));
        return;
    }
    for (const FigureOutput& f : pool.figures) {
        if (!f.aliasOf.isEmpty())
            continue;
        const qsizetype n = names.indexOf(f.name);
        require(n >= 0, QStringLiteral("figure %1 is none of the pool's names").arg(f.name));
        const DocumentPicture& picture = pictures[n];
        const QString from = picture.member.isEmpty() ? picture.relId : picture.member;
        require(f.from == from, QStringLiteral("figure %1 (number %2) is made from %3, not %4")
                                    .arg(f.name)
                                    .arg(n + 1)
                                    .arg(f.from, from));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray archive;
    if (input.startsWith("PK")) {
        archive = input.toByteArray();
    } else {
        QList<QByteArrayView> parts;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= input.size() && parts.size() < 8; ++i) {
            if (i == input.size() || input[i] == '\0') {
                parts.append(input.sliced(start, i - start));
                start = i + 1;
            }
        }
        archive = makeArchive(parts);
        if (archive.isEmpty())
            return 0;
    }
    const ImportReport& report = fuzz::importAndCheck(archive, QStringLiteral("pool.docx"));

    if (!looksLikeZip(archive.left(4)))
        return 0;
    DocxText docx;
    QString error;
    if (readDocxBytes(archive, QStringLiteral("pool.docx"), docx, error)) {
        checkReading(docx);
        checkFigureOrder(docx, report);
    } else {
        require(!error.isEmpty(), QStringLiteral("a refused document without a message"));
        require(report.exitCode == ExitFailed,
                QStringLiteral("the reader refuses what the import took: %1").arg(error));
    }
    return 0;
}
