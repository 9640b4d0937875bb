// SPDX-License-Identifier: GPL-3.0-or-later
// The reader process: each of its limits refuses the input with its own
// message and writes nothing; a reading it gives back is taken only within
// the bounds of its input; pictures are decoded by their own format only,
// and their sources kept as PNG files of the same bytes from any program;
// the fuzz corpora read through it as they read in process. Its filter of
// system calls is tried in tst_importer_sandbox.

#include "importer/Deadline.h"
#include "importer/Figures.h"
#include "importer/Limits.h"
#include "importer/ReaderChild.h"
#include "importer/ReaderProtocol.h"
#include "ImporterFixtures.h"
#include "reader/Pdf.h"
#include "reader/Pictures.h"
#include "reader/ReadInput.h"
#include "support/MadeDocuments.h"

#include <QElapsedTimer>
#include <sys/stat.h>

using namespace vel::importertest;

namespace {

// A pool of the published text with one question naming figure T-1.
QStringList poolWithFigure() {
    // The sixth line of the made text is overwritten in place, so generatedText has to give at
    // least six lines here, with a question's wording at index 5. The question must name T-1 in
    // its words, as that mention ties the document's picture to a figure.
    QStringList lines = generatedText(u'T', 1, 1, 2);
    lines[5] = QStringLiteral("What is shown in figure T-1?");
    return lines;
}

// A text whose reading gives back about megabytes MB: questions of long texts.
QByteArray longQuestions(int megabytes) {
    QStringList lines;
    // Each text is 19,001 characters, and sixty of them come to 1,140,060, a little over the
    // 1,048,576 bytes of a megabyte. The text is plain ASCII, one byte a character in UTF-8, so a
    // call with megabytes = 2 gives 120 questions and 2,280,120 bytes of text.
    const QString text = QString(19000, u'x') + u'?';
    // The number in an ID has two digits and wraps at 100: question 120 is T1A20 again, as
    // question 20 was. The callers need bulk, not distinct IDs.
    for (int q = 1; q <= megabytes * 60; ++q)
        lines << block(QStringLiteral("T1A%1").arg(q % 100, 2, 10, QLatin1Char('0')),
                       QStringLiteral("A"), text);
    return utf8Text(lines);
}

// A program in place of the reader, in the shell.
QString script(const QTemporaryDir& dir, const QByteArray& body) {
    // The script lies in the caller's temporary folder under one fixed name, so a second call with
    // the same folder replaces the first script, and the folder must outlive every read that
    // starts it.
    const QString path = dir.filePath(QStringLiteral("reader.sh"));
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    // The file needs the right to be executed to be started as a program, and the right to be read
    // as well, because the shell named on its first line opens it to read its commands.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A reader that gives back the bytes of a file, whatever it is asked.
QString givingBack(const QTemporaryDir& dir, const QByteArray& reading) {
    // The reading is kept in a file of its own and not in the script's text, so that its bytes,
    // zeros and quotes among them, need no escaping for the shell.
    const QString file = dir.filePath(QStringLiteral("reading"));
    writeFile(file, reading);
    return script(dir, "cat \"" + QFile::encodeName(file) + "\"");
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and
// those rows reach it through QFETCH. readInputApart goes through the reader process and readInput
// reads in this one; several tests compare the two or put a script in the reader's place through
// ReaderProgramOverride.
class TestImporterReader : public QObject {
    Q_OBJECT
private slots:
    void eachLimitRefusesWithItsMessage_data();
    void eachLimitRefusesWithItsMessage();
    void refusalWritesNothing();
    void forgedReadingsBounded_data();
    void forgedReadingsBounded();
    void largeReadingTakenWhole();
    void picturesByTheirOwnFormatOnly_data();
    void picturesByTheirOwnFormatOnly();
    void sourcePictureAsKept_data();
    void sourcePictureAsKept();
    void documentBounds_data();
    void documentBounds();
    void imageDrawnManyTimesDecodedOnce();
    void givenPictureReadApart();
    void checkReadingWithoutSourcePngs_data();
    void checkReadingWithoutSourcePngs();
    void corporaReadAsInProcess_data();
    void corporaReadAsInProcess();
};

void TestImporterReader::eachLimitRefusesWithItsMessage_data() {
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("message");
    // The seconds in the first message come from the default limits, so that row follows a change
    // of the default. The numbers in the memory, processor time and result rows are written out,
    // and must be changed together with the limits set in the test's branches.
    const ReaderLimits limits = defaultReaderLimits();
    QTest::newRow("wall clock")
        << QStringLiteral("time")
        << QStringLiteral("reading it took longer than %1 s").arg(limits.seconds);
    QTest::newRow("memory") << QStringLiteral("memory")
                            << QStringLiteral("reading it needed more than 256 MB");
    QTest::newRow("processor time") << QStringLiteral("cpu")
                                    << QStringLiteral("reading it took more than 1 s of "
                                                      "processor time");
    QTest::newRow("what it gives back")
        << QStringLiteral("result") << QStringLiteral("its reading gives more than 1 MB");
    // Signal 11 is SIGSEGV on Linux, the one the script for this row sends itself.
    QTest::newRow("reader dies") << QStringLiteral("dies")
                                 << QStringLiteral("its reader ended with signal 11");
    QTest::newRow("malformed answer")
        << QStringLiteral("malformed") << QStringLiteral("its reader gave back what is no reading");
    QTest::newRow("answer cut short") << QStringLiteral("cut short")
                                      << QStringLiteral("its reader gave back what is no reading "
                                                        "(it is cut short)");
    QTest::newRow("no reader") << QStringLiteral("missing")
                               << QStringLiteral("is not there beside the importer");
}

void TestImporterReader::eachLimitRefusesWithItsMessage() {
    QFETCH(QString, limit);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString input = dir.filePath(QStringLiteral("pool.txt"));
    writeFile(input, utf8Text(generatedText(u'T', 1, 1, 3)));
    ReaderLimits limits = defaultReaderLimits();
    // Past the limit at the first look.
    const SteppingClock stepping(qint64(defaultReaderLimits().seconds + 1) * 1000);
    // The overrides are optional objects declared out here because one built inside a branch would
    // be destroyed at its closing brace, before the read it is meant for. They come after the
    // clock they use, and so are destroyed before it.
    std::optional<ClockOverride> clock;
    std::optional<ReaderProgramOverride> program;
    if (limit == QLatin1String("time")) {
        clock.emplace(stepping);
    } else if (limit == QLatin1String("memory")) {
        // The input is 5,000,000 lines of 12 bytes, 60 MB in all. The file alone is well under the
        // 268,435,456 bytes allowed, so it is the work of reading it that goes past the limit.
        limits.memoryBytes = qint64(256) << 20;
        writeFile(input, QByteArray("T1A01 (A) x\n").repeated(5'000'000));
    } else if (limit == QLatin1String("cpu")) {
        // The wall clock is given 60 s against one second of processor time, so that the processor
        // limit is reached first and the message can only be its own.
        limits.cpuSeconds = 1;
        limits.seconds = 60;
        input = dir.filePath(QStringLiteral("words.pdf"));
        writeFile(input, vel::test::pdfOfRandomWords(30000, 7));
    } else if (limit == QLatin1String("result")) {
        // The texts alone come to 2,280,120 characters, over twice the 1,048,576 bytes allowed for
        // the answer.
        limits.resultBytes = qint64(1) << 20;
        writeFile(input, longQuestions(2));
    } else if (limit == QLatin1String("dies")) {
        // In the shell $$ is its own process number, so the program is ended by the signal itself
        // and does not exit with a status.
        program.emplace(script(dir, "kill -SEGV $$"));
    } else if (limit == QLatin1String("malformed")) {
        // The backslashes are doubled so that the escapes reach the shell's printf, which writes a
        // line of text and then four bytes of value 255.
        program.emplace(script(dir, "printf 'velmora-read input 1\\n\\377\\377\\377\\377'"));
    } else if (limit == QLatin1String("cut short")) {
        // A true reading with its last bytes left off.
        const QString real = readerProgram();
        // The path of the true reader is asked for before the override is made, so the script
        // starts that reader and not itself. "$@" hands its arguments on unchanged. The status of
        // a pipeline is that of its last command, head, so only the missing bytes tell that
        // something went wrong.
        program.emplace(script(dir, "\"" + QFile::encodeName(real) + "\" \"$@\" | head -c 100"));
    } else if (limit == QLatin1String("missing")) {
        program.emplace(dir.filePath(QStringLiteral("no-such-reader")));
    }
    // This comes after the branches because it must take the limits as they changed them, and it
    // stays in force until the end of the test.
    const ReaderLimitsOverride withLimits(limits);
    QElapsedTimer timer;
    timer.start();
    const InputRead read = readInputApart(input);
    // A refused input gives no pools at all, not those read before the limit was met.
    QVERIFY(read.pools.isEmpty());
    // The message opens with the path as it stands now: the processor-time row has moved input
    // from pool.txt to words.pdf.
    QVERIFY2(read.error.startsWith(input + QStringLiteral(" is not read: ")),
             qPrintable(read.error));
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
    // A kill, not a wait: the processor-time row ends in about a second.
    QVERIFY(timer.elapsed() < 30000);
}

void TestImporterReader::refusalWritesNothing() {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("program"));
    // The folder is made here and starts empty, so any entry found in it at the end would come
    // from the refused import.
    QVERIFY(QDir().mkpath(out));
    const QString input = dir.filePath(QStringLiteral("pool.txt"));
    writeFile(input, utf8Text(generatedText(u'T', 1, 1, 3)));
    // Past the limit at the first look.
    const SteppingClock stepping(qint64(defaultReaderLimits().seconds + 1) * 1000);
    const ClockOverride clock(stepping);
    const ImportReport report = importInto(out, {input});
    // The enumerator is cast because QCOMPARE wants both sides of one type.
    QCOMPARE(report.exitCode, int(ExitFailed));
    QVERIFY2(errors(report).contains(QStringLiteral("reading it took longer than")),
             qPrintable(errors(report)));
    QCOMPARE(entries(out), QStringList());
}

void TestImporterReader::forgedReadingsBounded_data() {
    QTest::addColumn<bool>("folder");     // the input is a folder, else a file
    QTest::addColumn<qint64>("pools");    // how many, or below 0: that many MB of them
    QTest::addColumn<QString>("refusal"); // empty where the reading is taken
    // The count that stands before these words in the message is left out, since the rows given in
    // megabytes work theirs out only when the test runs.
    const QString atMostOne = QStringLiteral("pools, where its input holds at most 1)");
    QTest::newRow("one pool from a file") << false << qint64(1) << QString();
    QTest::newRow("two pools from a file") << false << qint64(2) << atMostOne;
    // Each pool is checked against every other: 1 MB of them once took a
    // second and 258 MB, 8 MB more memory than there was.
    QTest::newRow("1 MB of pools from a file") << false << qint64(-1) << atMostOne;
    QTest::newRow("8 MB of pools from a file") << false << qint64(-8) << atMostOne;
    // A hamexam folder gives a pool of each class it holds.
    QTest::newRow("five pools from a folder") << true << qint64(5) << QString();
    QTest::newRow("six pools from a folder")
        << true << qint64(6) << QStringLiteral("it gives 6 pools, where its input holds at most 5");
}

void TestImporterReader::forgedReadingsBounded() {
    QFETCH(bool, folder);
    QFETCH(qint64, pools);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("pool.txt"));
    writeFile(text, utf8Text(generatedText(u'T', 1, 1, 1)));
    // The forgery starts from a true reading made in this process. Every copy of its pool is well
    // formed, so a refusal can come only from how many there are.
    InputRead forged = readInput(text);
    QCOMPARE(forged.pools.size(), 1);
    // A negative count is turned into megabytes divided by the encoded size of the reading with
    // one pool. If that were 2,000 bytes, -1 would become 1,048,576 / 2,000 = 524 pools.
    if (pools < 0)
        pools = (-pools << 20) / encodeInputRead(forged).size();
    forged.pools = QList<PoolSource>(pools, forged.pools.first());
    const ReaderProgramOverride reader(givingBack(dir, encodeInputRead(forged)));
    // The folder is left empty: the script gives back the forged reading whatever it is asked, and
    // only the kind of the input, file or folder, changes how many pools are allowed.
    const QString input = folder ? dir.filePath(QStringLiteral("hamexam")) : text;
    QVERIFY(!folder || QDir().mkpath(input));
    const QString out = dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(out));
    const ImportReport report = importInto(out, {input});
    if (!refusal.isEmpty()) {
        QCOMPARE(report.exitCode, int(ExitFailed));
        QVERIFY2(errors(report).contains(input + QStringLiteral(" is not read: its reader gave "
                                                                "back what is no reading")),
                 qPrintable(errors(report)));
        QVERIFY2(errors(report).contains(refusal), qPrintable(errors(report)));
    } else {
        // The exit code is not looked at for a reading that is taken. The row asks only that the
        // answer was not refused as no reading, and that each of its pools reached the report.
        QVERIFY2(!errors(report).contains(QStringLiteral("no reading")),
                 qPrintable(errors(report)));
        QCOMPARE(report.pools.size(), qsizetype(pools));
    }
}

void TestImporterReader::largeReadingTakenWhole() {
    // A reading of 150,000 questions, some 30 MB, comes back whole.
    QTemporaryDir dir;
    // The reading is put together by hand and not parsed from a text, so the test is about the way
    // back from the reader alone.
    InputRead large;
    PoolSource pool;
    pool.source = dir.filePath(QStringLiteral("pool.txt"));
    for (int q = 0; q < 150000; ++q) {
        Question question;
        // With 150,000 questions and two digits, each ID is used 1,500 times. The number inside
        // the text is what tells one question from another.
        question.id = QStringLiteral("T1A%1").arg(q % 100, 2, 10, QLatin1Char('0'));
        // The key runs through 1, 2, 3, 4 and round again: question 0 has 1, question 149,999 has
        // 4.
        question.key = q % 4 + 1;
        question.text = QStringLiteral("Question %1 of the reading, in a hundred characters or "
                                       "so, as a published question is?")
                            .arg(q);
        question.answers = {QStringLiteral("A. One"), QStringLiteral("B. Two"),
                            QStringLiteral("C. Three"), QStringLiteral("D. Four")};
        pool.parsed.questions.append(question);
    }
    large.pools.append(pool);
    const QByteArray bytes = encodeInputRead(large);
    // This guards the test itself: should the encoding become much smaller, the reading would no
    // longer be a large one and the test would prove little.
    QVERIFY(bytes.size() > 20 * 1024 * 1024);
    const ReaderProgramOverride reader(givingBack(dir, bytes));
    // No file is ever written at this path. The answer comes from the script, which looks at no
    // input.
    const InputRead read = readInputApart(pool.source);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.pools.size(), 1);
    const QList<Question>& questions = read.pools.first().parsed.questions;
    QCOMPARE(questions.size(), pool.parsed.questions.size());
    // The first, the middle and the last question stand for all: 0, 75,000 and 149,999. The first
    // two share the ID T1A00 and the key 1, so it is their texts that would show a shift of the
    // list.
    for (qsizetype q : {qsizetype(0), questions.size() / 2, questions.size() - 1}) {
        QCOMPARE(questions[q].id, pool.parsed.questions[q].id);
        QCOMPARE(questions[q].key, pool.parsed.questions[q].key);
        QCOMPARE(questions[q].text, pool.parsed.questions[q].text);
        QVERIFY(questions[q].answers == pool.parsed.questions[q].answers);
    }
}

// The rows carry only a kind, because two of the pictures must name a path in the temporary
// folder, which exists only once the test runs.
void TestImporterReader::picturesByTheirOwnFormatOnly_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("SVG named as PNG, drawing a local file") << QStringLiteral("local file");
    QTest::newRow("SVG named as PNG, drawing a FIFO") << QStringLiteral("fifo");
    QTest::newRow("SVG of 3,000 dashed circles") << QStringLiteral("circles");
    QTest::newRow("SVGZ bomb") << QStringLiteral("svgz");
}

void TestImporterReader::picturesByTheirOwnFormatOnly() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    QByteArray picture;
    if (kind == QLatin1String("local file")) {
        // A real picture is put at the path, so a decoder that followed the reference would find
        // something to draw and would not fail for want of a file.
        writeFile(secret, pictureBytes(64, 32));
        picture = vel::test::svgWithImageHref(secret);
    } else if (kind == QLatin1String("fifo")) {
        // Opening a FIFO to read waits until something opens it to write, and nothing here does. A
        // decoder that followed the reference would hang, which the time check at the end is there
        // to catch.
        QCOMPARE(::mkfifo(QFile::encodeName(secret).constData(), 0600), 0);
        picture = vel::test::svgWithImageHref(secret);
    } else if (kind == QLatin1String("circles")) {
        picture = vel::test::svgDashedCircles(3000);
    } else {
        picture = vel::test::svgzBomb(64);
    }
    // In this process as in the reader: the bytes name no format read.
    QString error;
    // The null image and the message go together: the caller tells failure by the image and finds
    // the reason in error.
    QVERIFY(decodePicture(picture, error).isNull());
    QVERIFY2(error.contains(QStringLiteral("no PNG, JPEG, GIF or BMP picture")), qPrintable(error));

    const QString docx = dir.filePath(QStringLiteral("pool.docx"));
    // The picture is stored in the document as image1.png whatever its bytes are, so its name
    // claims a format that its content does not have.
    QVERIFY(vel::test::writeWordDocument(docx, poolWithFigure(), {picture}));
    const QString out = dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(out));
    QElapsedTimer timer;
    timer.start();
    const ImportReport report = importInto(out, {docx});
    // A picture that cannot be read costs only its figure. The import still ends as written, with
    // the problem told among the errors.
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QVERIFY2(errors(report).contains(QStringLiteral("figure T-1: its picture word/media/image1.png "
                                                    "cannot be read (it is no PNG, JPEG, GIF or "
                                                    "BMP picture")),
             qPrintable(errors(report)));
    QVERIFY(!QFileInfo::exists(QDir(out).filePath(QStringLiteral("Bitmaps/T-1.bmp"))));
    // Nothing waited on the FIFO, nothing drew the circles.
    QVERIFY(timer.elapsed() < 4000);
}

void TestImporterReader::sourcePictureAsKept_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("dotsPerMetre"); // 0: the one Qt gives a new picture
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<uint>("pixel"); // as the PNG holds it; 0: each its own
    QTest::newRow("opaque") << QSize(40, 30) << 0 << 255 << true << 0xffff0000u;
    // PNG and QImage count dots per metre: 96 / 0.0254 is about 3780, and 300 / 0.0254 about
    // 11811.
    QTest::newRow("96 dpi") << QSize(40, 30) << 3780 << 255 << true << 0xffff0000u;
    QTest::newRow("300 dpi") << QSize(40, 30) << 11811 << 255 << true << 0xffff0000u;
    QTest::newRow("transparent, laid on white") << QSize(40, 30) << 0 << 0 << true << 0xffffffffu;
    // At three bytes a pixel a row of 37 takes 111 bytes, which QImage pads to 112. Code that took
    // the rows as unpadded would shift each one against the last, and a picture of one colour
    // would not show it.
    QTest::newRow("each pixel its own, odd width") << QSize(37, 23) << 0 << 255 << true << 0u;
    QTest::newRow("4096 pixels wide") << QSize(4096, 1) << 0 << 255 << true << 0xffff0000u;
    // The bound holds for each side by itself: 4097 by 1 is refused though it has far fewer pixels
    // than many a picture that is kept.
    QTest::newRow("4097 pixels wide") << QSize(4097, 1) << 0 << 255 << false << 0u;
    QTest::newRow("4097 pixels high") << QSize(1, 4097) << 0 << 255 << false << 0u;
}

// A figure's picture at its source's resolution, as the reader gives it
// for the PNG file beside the BMP: the source's pixels on white, at 100
// dots per inch whatever the source says, so that its bytes are the same
// from any program; none for a picture past 4096 pixels a side.
void TestImporterReader::sourcePictureAsKept() {
    QFETCH(QSize, size);
    QFETCH(int, dotsPerMetre);
    QFETCH(int, alpha);
    QFETCH(bool, kept);
    QFETCH(uint, pixel);
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 0, 0, alpha));
    QImage expected(size, QImage::Format_RGB32);
    expected.fill(pixel);
    // In the 37 by 23 row the channels reach 36 * 7 = 252, 22 * 11 = 242 and 58 * 3 = 174, all
    // under 256, so none wraps round. The two rows past the bound also come through here with
    // larger values, but they end before expected is used.
    if (pixel == 0) {
        // Every colour channel and every row told apart.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 7, y * 11, (x + y) * 3, alpha));
        expected = picture.convertToFormat(QImage::Format_RGB32);
    }
    // This copy is taken before the resolution is set and keeps the one Qt gave it. The last check
    // needs it, to show that the source's resolution leaves no trace in the bytes.
    const QImage unsaid = picture;
    if (dotsPerMetre > 0) {
        picture.setDotsPerMeterX(dotsPerMetre);
        picture.setDotsPerMeterY(dotsPerMetre);
    }
    const QByteArray png = sourcePicturePng(picture);
    // An empty array is the sign that no PNG is kept; there is nothing to decode, so the row ends
    // here.
    if (!kept) {
        QVERIFY(png.isEmpty());
        return;
    }
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage back = QImage::fromData(png, "PNG");
    QCOMPARE(back.size(), size);
    QVERIFY(!back.hasAlphaChannel());
    // 100 dots per inch is 100 / 0.0254 = 3937.007 dots per metre, held as the whole number 3937.
    QCOMPARE(back.dotsPerMeterX(), 3937);
    QCOMPARE(back.dotsPerMeterY(), 3937);
    // What is decoded may come in another pixel format, so it is brought to that of expected
    // before the two are compared.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), expected);
    QVERIFY(png == sourcePicturePng(unsaid));
}

void TestImporterReader::documentBounds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("string operand past the content bound")
        << QStringLiteral("string")
        << QStringLiteral("the content of page 1 decodes to more than 2 MB");
    QTest::newRow("array operand past the content bound")
        << QStringLiteral("array")
        << QStringLiteral("the content of page 1 decodes to more than 2 MB");
    // A document of several pages is checked and read on two threads that
    // take its pages in turn: the message is the lowest page's.
    QTest::newRow("content bound on page 2 of 8")
        << QStringLiteral("pages 2")
        << QStringLiteral("the content of page 2 decodes to more than 2 MB");
    QTest::newRow("content bound on page 7 of 8")
        << QStringLiteral("pages 7")
        << QStringLiteral("the content of page 7 decodes to more than 2 MB");
    QTest::newRow("content bound on the last page")
        << QStringLiteral("pages 8")
        << QStringLiteral("the content of page 8 decodes to more than 2 MB");
    // The pages are named with the higher first, so a message that merely followed the order of
    // the list would fail the row. So it is with pages 8 and 1 below.
    QTest::newRow("content bound on pages 7 and 3 of 8, the lower told")
        << QStringLiteral("pages 7 3")
        << QStringLiteral("the content of page 3 decodes to more than 2 MB");
    QTest::newRow("content bound on pages 1 and 8 of 8, the lower told")
        << QStringLiteral("pages 8 1")
        << QStringLiteral("the content of page 1 decodes to more than 2 MB");
    QTest::newRow("Word pictures past the pixel bound")
        << QStringLiteral("pixels")
        << QStringLiteral("decode to more than 64 million pixels in all");
}

void TestImporterReader::documentBounds() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString input;
    if (kind == QLatin1String("pixels")) {
        // Five pictures of 16 million pixels, each its own member.
        input = dir.filePath(QStringLiteral("pool.docx"));
        // One picture has 4096 * 4000 = 16,384,000 pixels, within the bound by itself. Five have
        // 81,920,000, so only a sum over the whole document can refuse them, and the same bytes
        // given again must count again.
        const QByteArray large = vel::test::solidPng(qRgb(0, 0, 255), 4096, 4000);
        QVERIFY(vel::test::writeWordDocument(input, poolWithFigure(),
                                             {large, large, large, large, large}));
    } else if (kind.startsWith(QLatin1String("pages "))) {
        input = dir.filePath(QStringLiteral("pool.pdf"));
        QList<int> bombs;
        // mid(6) drops the six characters of "pages " and leaves the numbers: "pages 7 3" gives "7
        // 3", and so the list 7, 3.
        for (const QString& page : kind.mid(6).split(u' '))
            bombs.append(page.toInt());
        writeFile(input, vel::test::pdfOfPagesWithBombs(8, bombs, 3));
    } else {
        input = dir.filePath(QStringLiteral("pool.pdf"));
        // Both remaining kinds put the excess into a single operand, a string or an array, so the
        // bound has to hold while one operand is still being read, not just between operators.
        writeFile(input, kind == QLatin1String("string") ? vel::test::pdfStringOperandBomb(3)
                                                         : vel::test::pdfArrayOperandBomb(3));
    }
    const InputRead read = readInputApart(input);
    QVERIFY(read.pools.isEmpty());
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
    // The PDF bounds hold in this process too, for the fuzz targets.
    if (kind != QLatin1String("pixels")) {
        const InputRead here = readInput(input);
        QVERIFY2(here.error.contains(message), qPrintable(here.error));
    }
}

void TestImporterReader::imageDrawnManyTimesDecodedOnce() {
    // One image of 16 million pixels drawn 40 times on a page, and once on
    // each of 60 pages: decoded once each time, well within the bounds.
    for (const auto& [pages, draws] : {std::pair{1, 40}, std::pair{60, 1}}) {
        // Each round has a folder of its own, so the second document does not meet the first one's
        // files.
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("pool.pdf"));
        writeFile(input,
                  vel::test::pdfOfOneImageDrawn(pages, draws, 4096, generatedText(u'T', 1, 1, 2)));
        const InputRead read = readInputApart(input);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.pools.size(), 1);
        // Decoding once does not mean giving back once: every drawing has its own entry, 40 in the
        // first round and 60 in the second. Decoding at each drawing would mean 40 * 16,777,216,
        // or some 671 million pixels.
        QCOMPARE(read.pools.first().images.size(), qsizetype(pages * draws));
        for (const DocumentPicture& image : read.pools.first().images)
            QCOMPARE(image.picture.size(), QSize(320, 320));
    }
}

void TestImporterReader::givenPictureReadApart() {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("T-1.png"));
    writeFile(png, pictureBytes(1024, 320));
    QString error;
    // The picture comes back fitted and not as it was: 1024 by 320 is halved to 512 by 160, its
    // proportions kept.
    QCOMPARE(readPictureApart(png, error).size(), QSize(512, 160));
    QVERIFY(error.isEmpty());
    const QString svg = dir.filePath(QStringLiteral("T-2.png"));
    // The SVG is named as a PNG and refers to the good picture written above, so the refusal
    // cannot be put down to a missing file.
    writeFile(svg, vel::test::svgWithImageHref(png));
    QVERIFY(readPictureApart(svg, error).isNull());
    QCOMPARE(error, QStringLiteral("cannot read the picture %1 (it is no PNG, JPEG, GIF or BMP "
                                   "picture, the only kinds read)")
                        .arg(svg));
    const QString fifo = dir.filePath(QStringLiteral("T-3.png"));
    // Nothing ever writes to this FIFO, so a plain opening of it would wait without end. The
    // answer has to come from the kind of file it is, before any read.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(readPictureApart(fifo, error).isNull());
    QCOMPARE(error, QStringLiteral("%1 is no regular file").arg(fifo));
}

void TestImporterReader::checkReadingWithoutSourcePngs_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("published PDF")
        << QStringLiteral(VELMORA_SHIPPED_POOLS_DIR "/technician-2026-2030.pdf");
    QTest::newRow("published Word document")
        << QStringLiteral(VELMORA_TEST_DOCUMENTS_DIR "/technician-2022-2026.docx");
    // An empty path marks the row whose document is made by the test, since it needs the temporary
    // folder.
    QTest::newRow("one image drawn twice") << QString();
}

// The reading of a check, which writes no file, is an import's reading
// without the pictures' source PNGs: the same pools, the same pictures
// fitted, the same problems.
void TestImporterReader::checkReadingWithoutSourcePngs() {
    QFETCH(QString, input);
    QTemporaryDir dir;
    if (input.isEmpty()) {
        input = dir.filePath(QStringLiteral("pool.pdf"));
        writeFile(input, vel::test::pdfOfOneImageDrawn(1, 2, 64, generatedText(u'T', 1, 1, 2)));
    }
    const InputRead imported = readInputApart(input);
    // SourcePngs is the last parameter, so the two before it have to be given as well to reach it.
    const InputRead checked =
        readInputApart(input, QString(), Unfiltered::Refuse, SourcePngs::Left);
    QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
    QCOMPARE(checked.error, imported.error);
    // QCOMPARE leaves the test when it fails, so comparing the sizes first keeps the loops from
    // indexing past the end of the shorter list. The same holds for the pictures below.
    QCOMPARE(checked.pools.size(), imported.pools.size());
    qsizetype pngs = 0;
    for (qsizetype p = 0; p < imported.pools.size(); ++p) {
        const QList<DocumentPicture>& a = imported.pools[p].images;
        const QList<DocumentPicture>& b = checked.pools[p].images;
        QCOMPARE(b.size(), a.size());
        QCOMPARE(checked.pools[p].parsed.questions.size(),
                 imported.pools[p].parsed.questions.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            QCOMPARE(b[i].position, a[i].position);
            QCOMPARE(b[i].member, a[i].member);
            QCOMPARE(b[i].problem, a[i].problem);
            QCOMPARE(b[i].picture.size(), a[i].picture.size());
            QVERIFY(b[i].picture.pixels == a[i].picture.pixels);
            QVERIFY(b[i].sourcePng.isEmpty());
            // Only the import's PNGs are counted, as the line above has shown that the check has
            // none.
            pngs += a[i].sourcePng.isEmpty() ? 0 : 1;
        }
    }
    // Without this the test would also pass if the import itself gave no source PNGs, and the two
    // readings would then differ in nothing.
    QVERIFY(pngs > 0);
}

void TestImporterReader::corporaReadAsInProcess_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    const QDir corpus(QStringLiteral(VELMORA_FUZZ_CORPUS_DIR));
    // Each folder of the corpus is paired with the file name its inputs are read under, so that
    // the extension fits the kind of document whatever the corpus files are called.
    const QList<std::pair<QString, QString>> targets{
        {QStringLiteral("import_text"), QStringLiteral("pool.txt")},
        {QStringLiteral("docx"), QStringLiteral("pool.docx")},
        {QStringLiteral("pdf"), QStringLiteral("pool.pdf")}};
    for (const auto& [target, name] : targets) {
        const QDir folder(corpus.filePath(target));
        for (const QString& file : folder.entryList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(target + u'/' + file)) << folder.filePath(file) << name;
    }
}

void TestImporterReader::corporaReadAsInProcess() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString input = dir.filePath(name);
    // The copy is read twice from one path. Errors and sources can name that path, so they can be
    // compared word for word.
    writeFile(input, readFile(file));
    const InputRead apart = readInputApart(input);
    const InputRead here = readInput(input);
    // Inputs that are refused count as much as those that are read: both ways must refuse them in
    // the same words, and an input read by both must leave both errors empty.
    QCOMPARE(apart.error, here.error);
    QCOMPARE(apart.pools.size(), here.pools.size());
    for (qsizetype i = 0; i < here.pools.size(); ++i) {
        const PoolSource& a = apart.pools[i];
        const PoolSource& h = here.pools[i];
        QCOMPARE(a.source, h.source);
        QCOMPARE(a.note, h.note);
        QCOMPARE(a.parsed.questions.size(), h.parsed.questions.size());
        // The questions are compared field by field, so a failure points at the ID, the text or
        // the key that changed on its way through the reader.
        for (qsizetype q = 0; q < h.parsed.questions.size(); ++q) {
            QCOMPARE(a.parsed.questions[q].id, h.parsed.questions[q].id);
            QCOMPARE(a.parsed.questions[q].text, h.parsed.questions[q].text);
            QCOMPARE(a.parsed.questions[q].key, h.parsed.questions[q].key);
        }
        QCOMPARE(a.parsed.titles, h.parsed.titles);
        QCOMPARE(a.parsed.citations, h.parsed.citations);
        QCOMPARE(a.parsed.refusals, h.parsed.refusals);
        QCOMPARE(a.parsed.warnings, h.parsed.warnings);
        QCOMPARE(a.parsed.endLine, h.parsed.endLine);
        QCOMPARE(a.parsed.edition, h.parsed.edition);
        QCOMPARE(a.parsed.errata, h.parsed.errata);
    }
}

// The moc file included below holds the meta-object code of the test class. It is needed here
// because a class with Q_OBJECT is defined in this source file and not in a header; without it the
// slots could not be found and the program would not link.
QTEST_MAIN(TestImporterReader)
#include "tst_importer_reader.moc"
