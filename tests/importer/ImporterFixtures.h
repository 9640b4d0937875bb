// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the importer's tests share: where the published documents are, small
// pools in the published text layout, files written into a temporary
// folder, and a run of the importer on them.

#include "files/FileIO.h"
#include "importer/Import.h"
#include "importer/Limits.h"
#include "importer/PoolLayout.h"
#include "importer/ReaderChild.h"
#include "reader/BoundedRead.h"
#include "reader/Docx.h"
#include "support/TestSupport.h"

#include <csignal>
#include <mutex>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

namespace vel::importertest {

using namespace vel;
using namespace vel::importer;

// A decoded picture as a Qt image, and back, the way the reader lays its
// pixels out.
inline QImage imageOf(const FittedPicture& picture) {
    if (picture.isNull())
        return {};
    return QImage(reinterpret_cast<const uchar*>(picture.pixels.constData()), picture.width,
                  picture.height, qsizetype(picture.width) * 4, QImage::Format_RGB32)
        .copy();
}
inline FittedPicture fittedPictureOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    FittedPicture out{rgb.width(), rgb.height(), {}};
    for (int y = 0; y < rgb.height(); ++y)
        out.pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)),
                          qsizetype(rgb.width()) * 4);
    return out;
}

// The publisher's documents the tests read, all in the repository: the
// three PDF files in force in pools/, the Word documents of earlier editions
// in tests/importer/documents/. $VELMORA_TEST_DOCUMENTS names one folder to
// read both kinds from instead (a folder without them shows that each test
// fails, naming the document).
inline QString documentsOverride() {
    return QString::fromLocal8Bit(qgetenv("VELMORA_TEST_DOCUMENTS"));
}

// Reads the Word document at path as the importer's reader reads it.
inline bool readDocx(const QString& path, DocxText& out, QString& error) {
    QByteArray bytes;
    return readBounded(path, maxDocxFileSize, bytes, error) &&
           readDocxBytes(bytes, path, out, error);
}

inline QString poolsInForceDir() {
    const QString dir = documentsOverride();
    return dir.isEmpty() ? QStringLiteral(VELMORA_SHIPPED_POOLS_DIR) : dir;
}

// A PDF file of a pool in force, by its name in pools/.
inline QString poolInForce(const QString& file) {
    return QDir(poolsInForceDir()).filePath(file);
}

// The Word document of an earlier edition, by its name in documents/.
inline QString earlierEdition(const QString& file) {
    const QString dir = documentsOverride();
    return QDir(dir.isEmpty() ? QStringLiteral(VELMORA_TEST_DOCUMENTS_DIR) : dir).filePath(file);
}

// Why the published documents cannot be read for a test, naming each one
// that is not there, or empty when they all are.
inline QString missingDocuments(const QStringList& paths) {
    QStringList missing;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile())
            missing << path + QStringLiteral(" is not there");
    }
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("%1 (the tests read the pools in force from pools/ and earlier "
                          "editions from tests/importer/documents/)")
        .arg(missing.join(QStringLiteral("; ")));
}

// Fails the test at once, naming each published document that is not there.
#define REQUIRE_DOCUMENTS(...)                                                                     \
    do {                                                                                           \
        const QString velmoraMissing = vel::importertest::missingDocuments(__VA_ARGS__);           \
        QVERIFY2(velmoraMissing.isEmpty(), qPrintable(velmoraMissing));                            \
    } while (false)

// Files are written and read with the shared test support.
using vel::test::readFile;
using vel::test::writeFile;

// A text's lines joined with LF, in UTF-8.
inline QByteArray utf8Text(const QStringList& lines) {
    return lines.join(u'\n').toUtf8() + '\n';
}

// One question block as the published pools write it.
inline QStringList block(const QString& id, const QString& key, const QString& text,
                         const QStringList& answers = {
                             QStringLiteral("A. One"), QStringLiteral("B. Two"),
                             QStringLiteral("C. Three"), QStringLiteral("D. Four")}) {
    return QStringList{id + QStringLiteral(" (") + key + QStringLiteral(") [97.1]"), text} +
           answers + QStringList{QStringLiteral("~~"), QString()};
}

// A pool in the published layout: sub-elements 1 to subs of the letter, each
// with the groups, each with the questions; keys run A, B, C, D, A ...
inline QStringList generatedText(QChar letter, int subs, int groups, int questions) {
    QStringList lines;
    int n = 0;
    for (int s = 0; s < subs; ++s) {
        const QString sub = letter + QString::number((s + 1) % 10);
        lines << QStringLiteral("SUBELEMENT %1 - Topic %1 - [1 Exam Question - 1 Group]").arg(sub)
              << QString();
        for (int g = 0; g < groups; ++g) {
            const QString group = sub + QChar(u'A' + g);
            lines << QStringLiteral("%1 - Group %1: generated").arg(group) << QString();
            for (int q = 1; q <= questions; ++q) {
                const QString id = group + QStringLiteral("%1").arg(q, 2, 10, QLatin1Char('0'));
                lines << block(id, QString(QChar(u'A' + n % 4)),
                               QStringLiteral("What is asked in question %1?").arg(id));
                ++n;
            }
        }
    }
    lines << QStringLiteral("~~~~End of question pool text~~~~");
    return lines;
}

// A picture file of the given size, half red, half blue.
inline QByteArray pictureBytes(int width, int height, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y) {
        for (int x = width / 2; x < width; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The names in a folder, sorted; empty when it does not exist.
inline QStringList entries(const QString& dir) {
    QStringList names;
    QDir d(dir);
    for (const QString& sub :
         d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (QFileInfo(d.filePath(sub)).isDir()) {
            for (const QString& inner : entries(d.filePath(sub)))
                names << sub + u'/' + inner;
        } else {
            names << sub;
        }
    }
    return names;
}

// Each input file and picture read once by the real reader, in a reader
// process, and its reading given again to every later run of the test that
// asks for the same bytes at the same path: for the tests that run the
// importer's writing over and over, a fault at each of its operations in
// turn, whose subject is not the reading. A hamexam folder is read anew
// each time.
inline const InProcessReading& readOnce() {
    struct Cache {
        std::mutex mutex;
        QHash<QByteArray, InputRead> inputs;
        QHash<QByteArray, std::pair<FittedPicture, QString>> pictures;
    };
    static Cache cache;
    // The path and the bytes there, or nothing for what is no file.
    static const auto key = [](const QString& path, const QString& letters) {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return QByteArray();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(path.toUtf8() + '\n' + letters.toUtf8() + '\n');
        hash.addData(&file);
        return hash.result();
    };
    static const InProcessReading reading{
        [](const QString& path, const QString& letters) {
            const QByteArray k = key(path, letters);
            {
                const std::lock_guard lock(cache.mutex);
                if (const auto found = cache.inputs.constFind(k);
                    !k.isEmpty() && found != cache.inputs.cend())
                    return *found;
            }
            const InputRead read = readInputApart(path, letters);
            const std::lock_guard lock(cache.mutex);
            if (!k.isEmpty())
                cache.inputs.insert(k, read);
            return read;
        },
        [](const QString& path, QString& error) {
            const QByteArray k = key(path, QString());
            {
                const std::lock_guard lock(cache.mutex);
                if (const auto found = cache.pictures.constFind(k);
                    !k.isEmpty() && found != cache.pictures.cend()) {
                    error = found->second;
                    return found->first;
                }
            }
            const FittedPicture picture = readPictureApart(path, error);
            const std::lock_guard lock(cache.mutex);
            if (!k.isEmpty())
                cache.pictures.insert(k, {picture, error});
            return picture;
        }};
    return reading;
}

// An input of a test's runs, written once for the whole test at a path that
// stays (later calls with the same name give the same path), so that
// readOnce reads it once.
inline QString inputWrittenOnce(const QString& name, const QByteArray& bytes) {
    static QTemporaryDir inputs;
    const QString path = QDir(inputs.path()).filePath(name);
    if (!QFileInfo::exists(path))
        writeFile(path, bytes);
    return path;
}

// Imports inputs into out with the options given.
inline ImportReport importInto(const QString& out, const QStringList& inputs,
                               ImportOptions options = {}) {
    options.inputs = inputs;
    options.outputDir = out;
    return runImport(options);
}

// Runs the import in a child process that the file layer's fault injector
// kills just before its nth operation; whether the child ended so.
inline bool importKilledAt(int n, const ImportOptions& options) {
    const pid_t child = ::fork();
    if (child == 0) {
        vel::fileio::FaultInjector::reset();
        vel::fileio::FaultInjector::killAtNth(n);
        runImport(options);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

// Every message a run prints on standard error, one string.
inline QString errors(const ImportReport& report) {
    return errorLines(report).join(u'\n');
}

// For the tests that import a second edition over a studied first one,
// many times over: the first edition of a Technician pool (12 questions)
// imported into program, read once, with the learner's review of it
// beside it (right, wrong, unanswered in turn, statuses of them); and the
// second edition's input (16 questions). Both are written once for the
// whole test: what those tests try is the writing.
inline void importStudiedFirstEdition(const QString& program, int statuses, QByteArray& review) {
    const QString first = inputWrittenOnce(QStringLiteral("studied-first.txt"),
                                           utf8Text(generatedText(u'T', 2, 2, 3)));
    ImportOptions once;
    once.readInProcess = &readOnce();
    const ImportReport made = importInto(program, {first}, once);
    QVERIFY2(made.exitCode == ExitWritten, qPrintable(errors(made)));
    for (int q = 0; q < statuses; ++q)
        review += char(q % 3 == 0 ? 0 : q % 3 == 1 ? 2 : 255);
    writeFile(program, QStringLiteral("review.Tec"), review);
}
inline QString secondEditionInput() {
    return inputWrittenOnce(QStringLiteral("studied-second.txt"),
                            utf8Text(generatedText(u'T', 2, 2, 4)));
}

// The question of a pool by its id.
inline const Question* findQuestion(const Pool& pool, const QString& id) {
    for (const Subelement& s : pool.subelements) {
        for (const Group& g : s.groups) {
            for (const Question& q : g.questions) {
                if (q.id == id)
                    return &q;
            }
        }
    }
    return nullptr;
}

} // namespace vel::importertest
