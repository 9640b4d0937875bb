// SPDX-License-Identifier: GPL-3.0-or-later
// The work of velmora-import-reader, the process in which velmora-import
// reads one outside document (ReaderStart.cpp is the process's entry, which
// loads this module, and with it the decoders, only for a command it
// knows). It is started by the importer only, with its resource limits
// already set, and gives back its reading on the standard output
// (ReaderProtocol.h): the input's files are read first, then the process
// shuts itself off from the file system and the network (Sandbox.h), and
// only then is anything parsed or decoded. Where the filter cannot be put
// in place it parses nothing and says why (readerNoFilterExit), unless the
// importer passed --no-sandbox.
//
//   velmora-import-reader [--no-sandbox] --input <path> [<pool letters>]
//   velmora-import-reader [--no-sandbox] --check-input <path> [<pool letters>]
//   velmora-import-reader [--no-sandbox] --picture <path>

#include "importer/ReaderProtocol.h"
#include "reader/Docx.h"
#include "reader/Pdf.h"
#include "reader/Pictures.h"
#include "reader/ReadInput.h"
#include "reader/Sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <new>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>
#include <unistd.h>

#ifdef VELMORA_READER_PROBES
// Test builds of the reader only (tests/importer/ReaderProbes.cpp): once the
// filter is in place, makes the call its environment names, one the filter
// must refuse, and notes in the reading what became of it.
void probeUnderFilter(vel::importer::InputRead& read);
#endif

namespace {

using namespace vel::importer;

// Loads the decoders of the picture formats given (JPEG and GIF are
// plugins, and the first picture reader looks for Qt's plugins) while files
// can still be opened, by reading a small picture of each: only those its
// input can hold, so that a reader of a text loads none.
void loadDecoders(const QList<QByteArray>& formats) {
    for (const QByteArray& format : formats) {
        QImageReader reader(static_cast<QIODevice*>(nullptr), format);
        reader.setAutoDetectImageFormat(false);
        (void)reader.canRead();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        if (format == "gif") {
            // GIF is read but not written: a picture of one pixel as its bytes.
            static const unsigned char gif[] = {
                0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00,
                0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
            buffer.write(reinterpret_cast<const char*>(gif), sizeof gif);
        } else {
            QImage one(1, 1, QImage::Format_RGB32);
            one.fill(Qt::white);
            one.save(&buffer, format);
        }
        QString error;
        (void)decodePicture(bytes, error);
    }
}

// The picture formats an input can hold: every one in a Word document, JPEG
// data in a PDF file (its other images are QPDF's), none in a text.
QList<QByteArray> inputFormats(const InputFiles& files) {
    if (files.folder || files.bytes.isEmpty())
        return {};
    if (looksLikePdf(files.bytes))
        return {QByteArrayLiteral("jpeg")};
    if (looksLikeZip(files.bytes.left(4)))
        return {"jpeg", "gif", "png", "bmp"};
    return {};
}

// An exception that leaves a thread (the read ahead of a PDF file's
// pictures) ends the process: out of memory, it says so by its exit code.
[[noreturn]] void onTerminate() {
    try {
        if (const std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        ::_exit(readerOutOfMemoryExit);
    } catch (...) {
    }
    std::abort();
}

bool writeAll(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Shuts the process off; false where it cannot and must not read without
// the filter, after saying why on its output.
bool shutOff(bool unfilteredAllowed) {
    QString why;
    if (enterSandbox(why) || unfilteredAllowed)
        return true;
    (void)writeAll(why.toUtf8().left(maxNoFilterReason));
    return false;
}

int run(int argc, char** argv) {
    const bool unfilteredAllowed = argc > 1 && std::strcmp(argv[1], "--no-sandbox") == 0;
    if (unfilteredAllowed) {
        --argc;
        ++argv;
    }
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const bool check = mode == QLatin1String("--check-input");
    if (mode == QLatin1String("--input") || check) {
        // The reading of a check, which writes no file, makes no source PNG.
        keepSourcePngs(!check);
        const QString letters = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
        const InputFiles files = gatherInput(path, letters);
        loadDecoders(inputFormats(files));
        if (!shutOff(unfilteredAllowed))
            return readerNoFilterExit;
        InputRead read = parseInput(files);
        decodeDocumentPictures(read, path);
#ifdef VELMORA_READER_PROBES
        probeUnderFilter(read);
#endif
        return writeAll(encodeInputRead(read)) ? 0 : 1;
    }
    if (mode == QLatin1String("--picture")) {
        const PictureFile file = gatherPicture(path);
        if (const QByteArray format = pictureFormat(file.bytes); !format.isEmpty())
            loadDecoders({format});
        if (!shutOff(unfilteredAllowed))
            return readerNoFilterExit;
        QString error;
        const FittedPicture picture = decodePictureFile(file, path, error);
        return writeAll(encodePictureRead(picture, error)) ? 0 : 1;
    }
    return 2;
}

} // namespace

// The reader's work on a command line ReaderStart.cpp has checked; it
// never returns.
extern "C" [[noreturn]] __attribute__((visibility("default"))) void velmoraReaderWork(int argc,
                                                                                      char** argv) {
    // Nothing is left to destructors, nor to the checks a sanitizer makes at
    // exit (which would open files the filter refuses): the process ends
    // once its reading is written.
    // The address space is bounded: each thread of the C library's own
    // memory arenas reserves 64 MB of it, and Qt would convert and scale
    // pictures on a thread for each core. Three arenas, one for each thread
    // a PDF file is read on (the text's two and the pictures'), which would
    // wait on each other's allocations in fewer; two threads for Qt.
    mallopt(M_ARENA_MAX, 3);
    std::set_terminate(onTerminate);
    try {
        QCoreApplication app(argc, argv);
        QThreadPool::globalInstance()->setMaxThreadCount(2);
        const int code = run(argc, argv);
        std::fflush(stderr);
        ::_exit(code);
    } catch (const std::bad_alloc&) {
        ::_exit(readerOutOfMemoryExit);
    }
}
