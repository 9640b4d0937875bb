// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/ReadInput.h"

#include "importer/Charset.h"
#include "importer/Limits.h"
#include "reader/BoundedRead.h"
#include "reader/Pdf.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vel::importer {
namespace {

// Kept in upper case and in this order because gatherHamexamFolder walks it letter by letter, so
// the folders, and the pools parsed from them, come out as N, T, G, A, E whatever order the
// directory lists them in.
const QString examLetters = QStringLiteral("NTGAE");
// Anchored at both ends and case-sensitive: "T1A01" matches, "T1A01.txt" and "t1a01" do not, and
// such files are passed over without a message.
const QRegularExpression questionFileName(QStringLiteral("^[NTGAE][0-9][A-Z][0-9]{2}$"));

// The question files of one folder of the hamexam layout, read.
// The files are read whole before any is parsed: together they may hold
// at most maxTextFileSize bytes (total counts those of the input so far).
QuestionFolder gatherQuestionFolder(const QDir& dir, qint64& total, QString& error) {
    QuestionFolder folder;
    folder.path = dir.path();
    QStringList names = dir.entryList(QDir::Files, QDir::Name);
    names.removeIf([](const QString& n) { return !questionFileName.match(n).hasMatch(); });
    for (const QString& name : names) {
        QuestionFile file;
        file.name = name;
        // A failed read is kept with its own file and does not stop the folder;
        // parseQuestionFolder later turns it into a refusal under the file's name.
        readBounded(dir.filePath(name), maxQuestionFileSize, file.bytes, file.error);
        // The total is the caller's and runs on from folder to folder, so splitting the questions
        // over several folders does not raise the bound. A sum of exactly maxTextFileSize still
        // passes.
        total += file.bytes.size();
        if (total > maxTextFileSize) {
            error = QStringLiteral("the question files of %1 hold more than %2 MB")
                        .arg(QDir::toNativeSeparators(dir.path()))
                        .arg(maxTextFileSize >> 20);
            // The folder goes back incomplete, but parseInput returns on the error before it looks
            // at any folder.
            return folder;
        }
        folder.files.append(file);
    }
    return folder;
}

// The questions of one folder of the hamexam layout.
PoolSource parseQuestionFolder(const QuestionFolder& folder) {
    PoolSource source;
    source.source = QDir::toNativeSeparators(folder.path);
    source.order = QuestionOrder::ById;
    source.note = QStringLiteral("hamexam folder");
    ParsedText& all = source.parsed;
    for (const QuestionFile& file : folder.files) {
        const QString& name = file.name;
        const QByteArray& bytes = file.bytes;
        DecodedText decoded;
        // Each check refuses this one file and goes on to the next, so one bad file does not cost
        // the pool its other questions.
        if (!file.error.isEmpty()) {
            all.refusals.append({name, file.error});
            continue;
        }
        if (!decodeText(bytes, decoded)) {
            all.refusals.append({name, QStringLiteral("the question file is no text file")});
            continue;
        }
        // Checked before splitLines, so that no list is built from a text with too many or too
        // long lines.
        if (QString problem; !checkSourceText(decoded.text, problem)) {
            all.refusals.append({name, problem});
            continue;
        }
        const ParsedText one = parsePublishedText(splitLines(decoded.text));
        all.refusals += one.refusals;
        all.warnings += one.warnings;
        // A file with any refusal gives no question, even if one was parsed from it. Its refusals
        // and warnings are already taken over above, and stopping here keeps a second message
        // about the question count from being added.
        if (!one.refusals.isEmpty())
            continue;
        if (one.questions.isEmpty()) {
            all.refusals.append({name, QStringLiteral("the question file holds no question: its "
                                                      "first line must be the id and the key, "
                                                      "\"%1 (A)\"")
                                           .arg(name)});
        } else if (one.questions.size() > 1) {
            all.refusals.append({name, QStringLiteral("the question file holds %1 questions; "
                                                      "the hamexam layout keeps one a file")
                                           .arg(one.questions.size())});
        } else if (one.questions.first().id != name) {
            // The comparison is exact: a file T1A01 that holds question T1A02 is refused. As file
            // names are unique in a folder, no id can be accepted twice from it.
            all.refusals.append({name, QStringLiteral("the question file holds question %1")
                                           .arg(one.questions.first().id)});
        } else {
            all.questions.append(one.questions.first());
        }
    }
    return source;
}

} // namespace

namespace {

QString lineTooLong(qsizetype line, qsizetype length) {
    return QStringLiteral("line %1 holds %2 characters; no line of a pool's text holds more "
                          "than %3")
        .arg(line)
        .arg(length)
        .arg(maxSourceLineLength);
}

QString tooManyLines() {
    return QStringLiteral("the text holds more than %1 lines").arg(maxSourceLines);
}

} // namespace

// Walks the text once without copying it and stops at the first breach. Length is counted in
// UTF-16 units, without the line ending.
bool checkSourceText(QStringView text, QString& error) {
    qsizetype lines = 0;
    qsizetype start = 0;
    // Runs one step past the last character so that the end of the text closes the last line. An
    // empty text thus counts as one line, and "a\n" as two, the second empty.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != u'\r' && text[i] != u'\n')
            continue;
        // Tested before the count goes up, so lines + 1 is the number, from 1, of the line just
        // ended.
        if (i - start > maxSourceLineLength) {
            error = lineTooLong(lines + 1, i - start);
            return false;
        }
        // Takes CR LF as one ending. In "a\r\nb" the CR at 1 moves i to 2 and the next line starts
        // at 3, giving two lines; otherwise the LF would count as an empty third.
        if (!end && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
        if (++lines > maxSourceLines) {
            error = tooManyLines();
            return false;
        }
    }
    return true;
}

bool checkSourceLines(const QStringList& lines, QString& error) {
    if (lines.size() > maxSourceLines) {
        error = tooManyLines();
        return false;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > maxSourceLineLength) {
            error = lineTooLong(i + 1, lines[i].size());
            return false;
        }
    }
    return true;
}

namespace {

// A document without a word in it is refused as such, not as one in which
// no question was found.
void refuseWithoutText(const QStringList& lines, const QString& why, ParsedText& parsed) {
    // Also true for a list with no lines at all, so an empty document gets the same refusal as one
    // of blank lines.
    const bool empty = std::all_of(lines.begin(), lines.end(),
                                   [](const QString& line) { return line.trimmed().isEmpty(); });
    if (empty && parsed.questions.isEmpty())
        parsed.refusals.append({QString(), why});
}

// The question folders of a folder in the hamexam layout, read; false with a
// message when it holds none.
bool gatherHamexamFolder(const QString& path, const QString& letters, InputFiles& out) {
    const QDir dir(path);
    // The pools' folders, in the order of the licence classes.
    const QStringList subdirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    bool any = false;
    // One sum for all the pools' folders gathered below.
    qint64 total = 0;
    for (QChar letter : examLetters) {
        // All subfolders are tried for each letter, as "T" and "t" can stand side by side on a
        // case-sensitive file system; each then becomes a folder of its own.
        for (const QString& sub : subdirs) {
            if (sub.size() != 1 || sub[0].toUpper() != letter)
                continue;
            // Set before the letters are looked at: a folder with T/ alone, asked for "G", still
            // counts as the layout with pool folders and is gathered as no folders, without an
            // error.
            any = true;
            if (!letters.isEmpty() && !letters.contains(letter, Qt::CaseInsensitive))
                continue;
            out.folders.append(gatherQuestionFolder(QDir(dir.filePath(sub)), total, out.error));
            if (!out.error.isEmpty())
                return false;
        }
    }
    if (any)
        return true;
    // With no pool folder inside, the path itself may be one. The letters do not apply here, and
    // the names serve only to tell an empty folder; gatherQuestionFolder lists them again.
    QStringList names = dir.entryList(QDir::Files, QDir::Name);
    names.removeIf([](const QString& n) { return !questionFileName.match(n).hasMatch(); });
    if (names.isEmpty()) {
        out.error = QStringLiteral("%1 holds no question files: a folder in the hamexam layout "
                                   "holds folders T, G and E, or is one of them, with one file "
                                   "per question named by its id")
                        .arg(QDir::toNativeSeparators(path));
        return false;
    }
    out.folders.append(gatherQuestionFolder(dir, total, out.error));
    return out.error.isEmpty();
}

} // namespace

InputFiles gatherInput(const QString& path, const QString& letters) {
    InputFiles out;
    out.path = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        out.error = QStringLiteral("cannot find %1").arg(path);
        return out;
    }
    if (info.isDir()) {
        out.folder = true;
        // The result can be dropped because a failure is also in out.error, which parseInput
        // checks first.
        gatherHamexamFolder(path, letters, out);
        return out;
    }
    // A pipe or a device would be read as long as something writes to it.
    if (!info.isFile()) {
        out.error = QStringLiteral("%1 is no regular file").arg(path);
        return out;
    }
    readBounded(path, maxTextFileSize, out.bytes, out.error);
    return out;
}

InputRead parseInput(const InputFiles& files) {
    InputRead out;
    out.error = files.error;
    if (!out.error.isEmpty())
        return out;
    if (files.folder) {
        // One pool for each folder, in the order gathered; with no folders the reading has neither
        // pools nor an error.
        for (const QuestionFolder& folder : files.folders)
            out.pools.append(parseQuestionFolder(folder));
        return out;
    }
    const QString& path = files.path;
    const QByteArray& bytes = files.bytes;
    // Used for the suffix alone, which comes from the path's text, so the file system is not
    // asked.
    const QFileInfo info(path);
    PoolSource source;
    source.source = QDir::toNativeSeparators(path);
    // The suffix is enough by itself: a .pdf file whose bytes do not look like a PDF goes to the
    // PDF reader, and is not tried as Word or text.
    if (looksLikePdf(bytes) ||
        info.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        // The pictures are read on another thread while the text is.
        PdfPictureReader pictures(bytes, path);
        PdfText pdf;
        if (!readPdfText(bytes, path, pdf, out.error))
            return out;
        if (QString problem; !checkSourceLines(pdf.lines, problem)) {
            out.error = QStringLiteral("%1: %2").arg(path, problem);
            return out;
        }
        source.parsed = parsePublishedText(pdf.lines);
        // Has to follow the parsing, which finds the endLine passed here. On failure the parsed
        // text is dropped too, since the pool is appended only at the end.
        if (!pictures.read(pdf, source.parsed.endLine, source.images, out.error))
            return out;
        source.note = QStringLiteral("PDF file");
    } else if (looksLikeZip(bytes.left(4))) {
        DocxText docx;
        if (!readDocxBytes(bytes, path, docx, out.error))
            return out;
        source.parsed = parsePublishedText(docx.lines);
        refuseWithoutText(docx.lines, QStringLiteral("the Word document holds no text"),
                          source.parsed);
        // Pictures that still hold only their bytes are decoded later, by decodeDocumentPictures.
        source.images = docx.images;
        source.note = QStringLiteral("Word document");
    } else {
        DecodedText decoded;
        if (!decodeText(bytes, decoded)) {
            out.error =
                QStringLiteral("%1 is neither a Word document (.docx) nor a text file").arg(path);
            return out;
        }
        if (QString problem; !checkSourceText(decoded.text, problem)) {
            out.error = QStringLiteral("%1: %2").arg(path, problem);
            return out;
        }
        const QStringList lines = splitLines(decoded.text);
        source.parsed = parsePublishedText(lines);
        refuseWithoutText(lines, QStringLiteral("the file holds no text"), source.parsed);
        source.note = encodingName(decoded.encoding) + QStringLiteral(" text");
    }
    out.pools.append(source);
    return out;
}

// Does both steps with nothing between them and decodes no document pictures; the reader process
// calls the two steps itself to shut itself off in between.
InputRead readInput(const QString& path, const QString& letters) {
    return parseInput(gatherInput(path, letters));
}

} // namespace vel::importer
