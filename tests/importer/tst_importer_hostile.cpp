// SPDX-License-Identifier: GPL-3.0-or-later
// Documents made to hurt the importer: archive bombs, archives of too many
// members or of members declaring huge sizes, XML that expands entities or
// nests without end, paragraphs and lines past any pool's, a PDF cut short,
// noise named .pdf and an empty file. Each is refused by the program with
// its message and exit code, and the program folder it was to write into -
// a pool, a figure and a review file from before - is byte for byte as it
// was, with nothing added.

#include "importer/Limits.h"
#include "ImporterFixtures.h"
#include "ZipFixtures.h"

#include <QProcess>
#include <QRandomGenerator>

using namespace vel::importertest;

namespace {

// Opens the document and body elements and leaves both open; document() puts the body after it and
// adds the two closing tags, so a row's body must hold whole paragraphs unless it means to be
// malformed.
const char* const wordHead =
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";

// The prolog goes between the XML declaration and the root element, the one place where XML allows
// a document type declaration; the entity-expansion row hands in its DOCTYPE there.
QByteArray document(const QByteArray& body, const QByteArray& prolog = QByteArray()) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)" + prolog + wordHead + body +
           "</w:body></w:document>";
}

// A Word document of the members, as bytes.
QByteArray docx(const QString& dir, const QList<std::pair<QString, QByteArray>>& members) {
    // The archive takes a detour through a file because writeZip writes to a path. It is removed
    // once read, so one folder serves row after row and no made.zip is left beside the document
    // under test.
    const QString path = QDir(dir).filePath(QStringLiteral("made.zip"));
    writeZip(path, members);
    const QByteArray bytes = readFile(path);
    QFile::remove(path);
    return bytes;
}

// Every file below the folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& dir) {
    // The map is keyed by the name relative to the folder, so comparing two snapshots finds a
    // changed file, a missing one and an added one alike.
    QMap<QString, QByteArray> files;
    for (const QString& name : entries(dir))
        files.insert(name, readFile(QDir(dir).filePath(name)));
    return files;
}

// The exit code stays -1 and the text empty when the program did not start, crashed or ran out of
// time, so a test reads those as a wrong exit code with no message.
struct Run {
    int exitCode = -1;
    QString err;
};

// Runs the built program as a process of its own, so a crash ends that process and not the test.
// The wait is bounded at 120 seconds; after that the QProcess destructor kills what still runs.
// Standard output is not looked at, so the messages must come on standard error.
Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VELMORA_IMPORT_EXE), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

// Qt Test runs each slot ending in _data first, then the slot of the same name without the ending
// once for each row. The first pair starts the real program; the second calls the importer within
// the test.
class TestImporterHostile : public QObject {
    Q_OBJECT
private slots:
    void refusedAndNothingTouched_data();
    void refusedAndNothingTouched();
    void picturesTooLargeAreNotDecoded_data();
    void picturesTooLargeAreNotDecoded();
};

void TestImporterHostile::refusedAndNothingTouched_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // The folder is gone when this function returns. The rows hold the documents as bytes, so
    // nothing of them depends on it.
    QTemporaryDir scratch;
    const QString dir = scratch.path();
    const QByteArray mb = QByteArray(1 << 20, 'a');
    // One megabyte past the bound: with the 64 MB the messages name, 65. The megabytes are one
    // repeated letter, so the packed archive stays tiny beside what it expands to.
    const int overMb = int(maxArchiveExpandedSize >> 20) + 1;

    QTest::newRow("archive bomb: one member expanding past the bound")
        << "bomb.docx" << docx(dir, {{"word/document.xml", mb.repeated(overMb)}}) << int(ExitFailed)
        << "would expand to more than 64 MB";
    // Each picture is 65 / 2 + 1 = 33 MB and within the bound alone; together they come to 66 MB.
    // The row passes only if the sizes of the members are added up.
    QTest::newRow("archive bomb: members expanding past the bound together")
        << "bombs.docx"
        << docx(dir, {{"word/document.xml", document("<w:p/>")},
                      {"word/media/a.png", mb.repeated(overMb / 2 + 1)},
                      {"word/media/b.png", mb.repeated(overMb / 2 + 1)}})
        << int(ExitFailed) << "its archive would expand to more than 64 MB";
    // 17 MB is past the 16 MB a text part may have but well under the 64 MB of a whole archive, so
    // the refusal must come from the bound on the part and name it.
    QTest::newRow("a text part past any pool's")
        << "part.docx"
        << docx(dir, {{"word/document.xml", mb.repeated(int(maxDocxPartSize >> 20) + 1)}})
        << int(ExitFailed) << "word/document.xml would expand to more than 16 MB";
    // The document inside is small and well formed. Just the size the archive declares for it, 256
    // bytes short of 4 GB, is out of bounds, so the refusal has to rest on the declaration.
    QTest::newRow("a member with a huge declared size")
        << "declared.docx" << archiveDeclaring("word/document.xml", document("<w:p/>"), 0xFFFFFF00u)
        << int(ExitFailed) << "would expand to more than 64 MB";
    // The document itself counts as a member: with 1000 pictures added there are 1001, one more
    // than the bound, and the message must give that number.
    QList<std::pair<QString, QByteArray>> many{{"word/document.xml", document("<w:p/>")}};
    for (int i = 0; i < maxArchiveMembers; ++i)
        many.append({QStringLiteral("word/media/m%1.png").arg(i), "x"});
    QTest::newRow("more members than a document has")
        << "many.docx" << docx(dir, many) << int(ExitFailed)
        << "holds 1001 members, more than 1000";
    // lol is 3 characters, lol1 holds it 9 times, and each of the eight levels above multiplies by
    // 7: 27 x 5,764,801 is about 155 million characters from a prolog of a few hundred bytes. The
    // expected message speaks of the declaration, not of a size, so the file is refused for having
    // a DOCTYPE at all.
    QTest::newRow("entity-expansion bomb")
        << "laughs.docx"
        << docx(dir,
                {{"word/document.xml",
                  document("<w:p><w:r><w:t>&lol9;</w:t></w:r></w:p>",
                           "<!DOCTYPE w:document [<!ENTITY lol \"lol\">"
                           "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                           "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
                           "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
                           "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
                           "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
                           "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
                           "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
                           "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
                           "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>")}})
        << int(ExitFailed) << "it declares a document type";
    // None of the paragraphs is closed, so the XML is malformed as well. The message has to be the
    // one about depth, which means the bound is met while reading down and not after the parser
    // trips over the closing tags.
    QTest::newRow("XML nested without end")
        << "nested.docx"
        << docx(dir, {{"word/document.xml", document(QByteArray("<w:p>").repeated(100000))}})
        << int(ExitFailed) << "its elements are nested more than 256 deep";
    QTest::newRow("a paragraph past any pool's")
        << "paragraph.docx"
        << docx(dir, {{"word/document.xml",
                       document("<w:p><w:r><w:t>" + QByteArray(maxSourceLineLength + 1, 'x') +
                                "</w:t></w:r></w:p>")}})
        << int(ExitFailed) << "holds more than 20000 characters";
    // The paragraphs are 6 bytes each, about 1.2 MB in all, so the part stays under its 16 MB and
    // the count alone is what refuses it. They are empty too, yet the answer is ExitFailed and not
    // the refusal for holding no text.
    QTest::newRow("more paragraphs than a pool has")
        << "paragraphs.docx"
        << docx(dir, {{"word/document.xml",
                       document(QByteArray("<w:p/>").repeated(maxSourceLines + 2))}})
        << int(ExitFailed) << "holds more than 200000 paragraphs";
    // The line is one character past the bound; the line break is not counted, as the message
    // gives 20001.
    QTest::newRow("a text line past any pool's")
        << "line.txt" << QByteArray(maxSourceLineLength + 1, 'x') + "\n"
        << int(ExitFailed) << "line 1 holds 20001 characters";
    QTest::newRow("more text lines than a pool has")
        << "lines.txt" << QByteArray(maxSourceLines + 1, '\n') << int(ExitFailed)
        << "the text holds more than 200000 lines";
    // A ZIP archive keeps its directory of members at the end. The first 40 bytes do not even
    // reach the content of the first member, so no document can be found in them.
    QTest::newRow("an archive cut short")
        << "cut.docx" << docx(dir, {{"word/document.xml", document("<w:p/>")}}).left(40)
        << int(ExitFailed) << "is no Word document";
    QTest::newRow("a PDF cut short") << "cut.pdf" << QByteArray("%PDF-1.7\n1 0 obj\n<< /Type")
                                     << int(ExitFailed) << "is cut short";
    // The seed is fixed, so the noise is the same in every run and a failure can be repeated. The
    // byte set to zero below makes sure of at least one NUL whatever the generator gives.
    QByteArray noise(4096, '\0');
    QRandomGenerator generator(14);
    for (char& c : noise)
        c = char(generator.bounded(256));
    noise[7] = '\0';
    QTest::newRow("noise named .pdf")
        << "noise.pdf" << noise << int(ExitFailed) << "is no PDF file";
    // A document without a word is refused for that, not for no question.
    QTest::newRow("an empty file")
        << "empty.txt" << QByteArray() << int(ExitRefused) << "the file holds no text";
    // Here and in the next row the file can be read but has nothing in it, which is ExitRefused
    // and not ExitFailed. Spaces, tabs and both kinds of line-break character count as no text.
    QTest::newRow("blank lines only")
        << "blank.txt" << QByteArray(" \r\n\t\r\n") << int(ExitRefused) << "the file holds no text";
    QTest::newRow("an empty Word document")
        << "empty.docx" << docx(dir, {{"word/document.xml", document("<w:p/><w:p></w:p>")}})
        << int(ExitRefused) << "the Word document holds no text";
}

void TestImporterHostile::refusedAndNothingTouched() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The document lies beside the program folder and not in it, so it does not show up in the
    // snapshots.
    const QString input = writeFile(dir.path(), fileName, bytes);
    const QString program = QDir(dir.path()).filePath(QStringLiteral("program"));
    writeFile(program, QStringLiteral("POOLS/TECH.TST"), "SUBELEMENT 1 old\r\n");
    writeFile(program, QStringLiteral("Bitmaps/T-1.bmp"), pictureBytes(4, 4, "BMP"));
    // The length is given because the first byte is zero; read as a C string the file would be
    // empty.
    writeFile(program, QStringLiteral("review.tec"), QByteArray("\x00\x01\xff", 3));
    const QMap<QString, QByteArray> before = snapshot(program);

    const Run run = runProgram({QStringLiteral("-o"), program, input});
    // The exit code comes first: a run that never finished shows here as -1 before its empty
    // message is searched.
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(run.err.contains(input) || run.err.contains(fileName), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("nothing was written")), qPrintable(run.err));
    QCOMPARE(snapshot(program), before);
}

void TestImporterHostile::picturesTooLargeAreNotDecoded_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QString>("message");
    // One pixel past the widest side allowed, with a height so small that the decoded size cannot
    // be the reason.
    QTest::newRow("wider than 16384 pixels")
        << pngHeader(16385, 10)
        << "the picture is 16385 x 10 pixels, larger than the importer takes";
    // Both sides are far below 16384. At 4 bytes a pixel 4096 x 4096 is 64 MB exactly, and the one
    // column more adds 16384 bytes, so the decoded size is what refuses it.
    QTest::newRow("more than 64 MB decoded")
        << pngHeader(4097, 4096)
        << "the picture is 4097 x 4096 pixels, larger than the importer takes";
    QTest::newRow("4 GB decoded") << pngHeader(0x7FFFFFFF, 0x7FFFFFFF) << "cannot be read";
}

// The pool is written without the figure, which is reported.
void TestImporterHostile::picturesTooLargeAreNotDecoded() {
    QFETCH(QByteArray, picture);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // A pool with one question that names figure T-1. The picture's paragraph stands after the
    // line that ends the pool, where figures are looked for, and points to its file through the
    // relationship rId1.
    const QByteArray body =
        "<w:p><w:r><w:t>SUBELEMENT T1 - Rules - [1 Exam Question - 1 Group]</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>T1A - Rules</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>T1A01 (A)</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>What is in figure T-1?</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>A. One</w:t></w:r></w:p><w:p><w:r><w:t>B. Two</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>C. Three</w:t></w:r></w:p><w:p><w:r><w:t>D. Four</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>~~~~End of question pool text~~~~</w:t></w:r></w:p>"
        "<w:p><w:r><w:drawing><a:blip xmlns:a=\"http://schemas.openxmlformats.org/drawingml/"
        "2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships\" r:embed=\"rId1\"/></w:drawing></w:r></w:p>";
    // The target is relative to the folder of the document part, so media/image1.png is the member
    // word/media/image1.png, the name the report must use.
    const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Target=\"media/image1.png\"/></Relationships>";
    const QString input = writeFile(dir.path(), QStringLiteral("t.docx"),
                                    docx(dir.path(), {{"word/document.xml", document(body)},
                                                      {"word/_rels/document.xml.rels", rels},
                                                      {"word/media/image1.png", picture}}));
    const QString program = QDir(dir.path()).filePath(QStringLiteral("program"));
    // A picture that cannot be used does not stop the import: the exit code is ExitWritten, and
    // the report still names the figure, the member and the reason.
    const ImportReport report = importInto(program, {input});
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QVERIFY2(errors(report).contains(message), qPrintable(errors(report)));
    QVERIFY2(
        errors(report).contains(QStringLiteral("figure T-1: its picture word/media/image1.png")),
        qPrintable(errors(report)));
    // The whole content of the folder is compared, so a bitmap written for the refused picture
    // would fail the test.
    QCOMPARE(entries(program), (QStringList{"POOLS/TECH.FCC", "POOLS/TECH.TST"}));
}

QTEST_GUILESS_MAIN(TestImporterHostile)
#include "tst_importer_hostile.moc"
