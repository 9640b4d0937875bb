// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, the program's exit codes and what it prints, and how
// it writes into a program folder that holds files already.

#include "importer/CommandLine.h"
#include "importer/ReaderProtocol.h"
#include "ImporterFixtures.h"
#include "reader/ReadInput.h"

#include <QProcess>

using namespace vel::importertest;

namespace {

// The exit code stays -1 when the program did not start, ran too long or crashed, so a comparison
// with an expected exit code fails.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built importer as a process of its own, so that exit code, standard output and standard
// error are tested as a user gets them. Tests that need the report itself call importInto in this
// process instead.
Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VELMORA_IMPORT_EXE), arguments);
    Run run;
    // waitForFinished is also false when the program can't be started. After a timeout the
    // QProcess destructor kills the program, so none is left running.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The smallest pool the tests import: one sub-element, one group and one question. The question
// names figure T-1 on purpose: without a picture it gives exactly one warning, and tests with a
// picture call theirs T-1.png to match.
QStringList smallPool() {
    QStringList lines{QStringLiteral("SUBELEMENT T6 - COMPONENTS"),
                      QStringLiteral("T6C - Diagrams")};
    lines << block(QStringLiteral("T6C01"), QStringLiteral("C"),
                   QStringLiteral("What is component 1 in figure T-1?"));
    return lines;
}

} // namespace

// Rows from the _data slots are run one by one by Qt Test. The tests that write each make a
// QTemporaryDir, which removes its contents at the end, so they don't depend on one another or on
// the order they run in.
class TestImporterCli : public QObject {
    Q_OBJECT
private slots:
    void parsesOptions_data();
    void parsesOptions();
    void usageErrors_data();
    void usageErrors();
    void programHelp();
    void terminalLinesShowControlsVisibly_data();
    void terminalLinesShowControlsVisibly();
    void readerTextsReachTheTerminalVisibly();
    void programExitCodes_data();
    void programExitCodes();
    void inputsReadSideBySide();
    void existingNamesInAnotherCase();
    void writeFailureKeepsTheOldFiles();
    void checkOnlyWritesNothing();
    void writesIntoItsOwnFolderByDefault();
    void movesTheSamplePoolAside_data();
    void movesTheSamplePoolAside();
};

// The figures column is flat text, each option as name=path and joined by semicolons; an option
// without a name therefore starts with "=".
void TestImporterCli::parsesOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("pools");
    QTest::addColumn<QString>("figures"); // name=path;...
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("noSandbox");
    // Without -o, the folder the importer lies in.
    QTest::newRow("inputs only") << QStringList{"a.docx", "b.txt"} << QStringList{"a.docx", "b.txt"}
                                 << "/opt/velmora"
                                 << ""
                                 << "" << false << false << false;
    // The letters "t,g" come out as "TG": upper case and without the comma. "T1.png" has no name
    // and shows as "=T1.png", while "G7-1=/x/G1.png" is split into name and path.
    QTest::newRow("every option") << QStringList{"-o",      "dist",           "--pool",
                                                 "t,g",     "--figure",       "T1.png",
                                                 "-f",      "G7-1=/x/G1.png", "--strict",
                                                 "--check", "--no-sandbox",   "/usr/share/hamexam"}
                                  << QStringList{"/usr/share/hamexam"} << "dist"
                                  << "TG"
                                  << "=T1.png;G7-1=/x/G1.png" << true << true << true;
    QTest::newRow("long options with =")
        << QStringList{"--output=out dir", "--pool=E", "--figure=E7-3=e.png", "in"}
        << QStringList{"in"} << "out dir"
        << "E"
        << "E7-3=e.png" << false << false << false;
    // The part before "=" is "./a", which holds a slash, so the whole value is taken as the path.
    QTest::newRow("a path with = is no name")
        << QStringList{"--figure", "./a=b.png", "in"} << QStringList{"in"} << "/opt/velmora"
        << ""
        << "=./a=b.png" << false << false << false;
    // After "--" the word "--strict" is an input, and the strict column stays false.
    QTest::newRow("-- ends the options")
        << QStringList{"--", "--strict"} << QStringList{"--strict"} << "/opt/velmora"
        << ""
        << "" << false << false << false;
}

void TestImporterCli::parsesOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, inputs);
    QFETCH(QString, output);
    QFETCH(QString, pools);
    QFETCH(QString, figures);
    QFETCH(bool, strict);
    QFETCH(bool, check);
    QFETCH(bool, noSandbox);
    // The second argument stands for the importer's own folder. The rows without -o expect it back
    // as the output folder, and the rows with -o show that the option wins.
    const CommandLine command = parseCommandLine(arguments, QStringLiteral("/opt/velmora"));
    QCOMPARE(command.error, QString());
    QCOMPARE(command.options.inputs, inputs);
    QCOMPARE(command.options.outputDir, output);
    QCOMPARE(command.options.pools, pools);
    QStringList given;
    // Brings the options into the form of the figures column, so that one comparison covers their
    // number, order, names and paths.
    for (const FigureOption& f : command.options.figures)
        given << f.name + u'=' + f.path;
    QCOMPARE(given.join(u';'), figures);
    QCOMPARE(command.options.strict, strict);
    QCOMPARE(command.options.checkOnly, check);
    QCOMPARE(command.options.noSandbox, noSandbox);
}

// The error column holds the start of the message; what follows it in the real text is left open.
// Apart from the row without arguments, each row has a single mistake.
void TestImporterCli::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList{} << "no input given";
    QTest::newRow("unknown option") << QStringList{"--force", "a"} << "unknown option --force";
    // The option stands last, so there is no word after it to take as its value.
    QTest::newRow("missing value") << QStringList{"a", "-o"} << "option -o needs a value";
    QTest::newRow("value where none is taken")
        << QStringList{"--strict=yes", "a"} << "option --strict takes no value";
    QTest::newRow("pool letter of no class")
        << QStringList{"--pool", "TX", "a"} << "--pool takes the letters N, T, G, A and E";
    // The "c" is an input, so that the repeated option is what is wrong and not a missing input.
    QTest::newRow("output twice") << QStringList{"-o", "a", "-o", "b", "c"}
                                  << "the output folder is given twice";
    // "T1=" has a name but nothing after the "=", which is no picture file.
    QTest::newRow("figure without a file")
        << QStringList{"--figure", "T1=", "a"} << "--figure needs a picture file";
}

void TestImporterCli::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    // The same arguments are tested twice: here through the parser alone and below through the
    // program, which must turn the parser's error into exit code, prefix and hint.
    const CommandLine command = parseCommandLine(arguments, QStringLiteral("/opt/velmora"));
    QVERIFY2(command.error.startsWith(error), qPrintable(command.error));
    const Run run = runProgram(arguments);
    QCOMPARE(run.exitCode, int(ExitUsage));
    QVERIFY(run.err.startsWith(QStringLiteral("velmora-import: ") + error));
    QVERIFY(run.err.contains(QStringLiteral("Try 'velmora-import --help'")));
    // A usage error goes to standard error alone, so a script reading standard output gets nothing
    // it could take for a result.
    QVERIFY(run.out.isEmpty());
}

void TestImporterCli::programHelp() {
    const Run run = runProgram({QStringLiteral("--help")});
    // Asking for help is a success and shares the exit code of a completed import.
    QCOMPARE(run.exitCode, int(ExitWritten));
    QVERIFY(run.out.startsWith(QStringLiteral("Usage: velmora-import [OPTION]... INPUT...\n")));
    // Comparing with helpText() proves that the program prints the text whole and unchanged; the
    // topics below then test what that text says.
    QCOMPARE(run.out, helpText());
    // Every input form, and every option.
    for (const char* topic : {"a .docx file", "Word document", "a PDF file", "a text file",
                              "hamexam", "--figure [NAME=]FILE", "--output", "--pool", "--strict",
                              "--check", "--no-sandbox", "Exit status", "512 x 320", "Windows-1252",
                              "folder velmora-import lies in", "Element 4", "NOVICE.TST.sample"})
        QVERIFY2(run.out.contains(QLatin1String(topic)), topic);
    // It reads in a terminal of 80 columns.
    for (const QString& line : run.out.split(u'\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
    QVERIFY(run.err.isEmpty());
}

void TestImporterCli::terminalLinesShowControlsVisibly_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    // Letters outside ASCII stay as they are, and so does a backslash. It is not doubled, so the
    // shown form can't be turned back into the original without doubt.
    QTest::newRow("plain text, letters of any script")
        << QStringLiteral("T1A01: \u00dcber \u0394 \"x\" \\ y")
        << QStringLiteral("T1A01: \u00dcber \u0394 \"x\" \\ y");
    // The escape character becomes the four visible characters \x1b; the rest of the sequence is
    // ordinary text and stays, harmless without its start.
    QTest::newRow("an escape sequence")
        << QStringLiteral("a\x1b[2Jb") << QStringLiteral("a\\x1b[2Jb");
    QTest::newRow("a window title, ended by BEL")
        << QStringLiteral("\x1b]0;owned\x07") << QStringLiteral("\\x1b]0;owned\\x07");
    // Line breaks are replaced as well, so a text from a document can't start a terminal line of
    // its own that looks like a message of the program.
    QTest::newRow("carriage return, line feed, tab, NUL")
        << QStringLiteral("a\rb\nc\td") + QChar(u'\0')
        << QStringLiteral("a\\x0db\\x0ac\\x09d\\x00");
    // U+009B does the work of escape and "[" in a single character, so replacing the escape
    // character alone would not be enough. Controls up to U+00FF are written with \x and two
    // digits.
    QTest::newRow("DEL and the C1 controls (CSI)")
        << QStringLiteral("a\x7f\u009b31mb\u0085") << QStringLiteral("a\\x7f\\x9b31mb\\x85");
    QTest::newRow("text reordered by bidirectional controls")
        << QStringLiteral("report\u202Efdp.exe\u2066\u2069\u200F")
        << QStringLiteral("report\\u202efdp.exe\\u2066\\u2069\\u200f");
}

void TestImporterCli::terminalLinesShowControlsVisibly() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(terminalLine(line), shown);
}

void TestImporterCli::readerTextsReachTheTerminalVisibly() {
    // The program beside a reader that gives back a reading whose texts,
    // the messages among them, carry control sequences: what it prints
    // holds none.
    QTemporaryDir dir;
    // The importer is copied into the temporary folder because it starts the reader that lies
    // beside it; there the test can put its own.
    const QString program = dir.filePath(QStringLiteral("velmora-import"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_IMPORT_EXE), program));
    const QString input = writeFile(dir.path(), QStringLiteral("tech.txt"), utf8Text(smallPool()));
    // A real reading, made in this process, is the base. Everything but the added sequences is
    // then as the importer expects it, and the forged reading isn't turned down for some other
    // reason.
    InputRead forged = readInput(input);
    QCOMPARE(forged.pools.size(), 1);
    // Four kinds at once: a window title ended by BEL, a cleared screen, a colour through the
    // one-character CSI, and a change of writing direction.
    const QString sequences = QStringLiteral("\x1b]0;owned\x07\x1b[2J\u009b31m\u202Etxt.exe");
    // The source name is printed in the report line and the warning texts in the messages, so both
    // ways to the terminal are covered, and in a warning both its id and its text.
    forged.pools.first().source += sequences;
    forged.pools.first().parsed.warnings.append({QStringLiteral("T6C01") + sequences, sequences});
    // The file holds the bytes a reader would send, made with the encoder of the protocol itself.
    writeFile(dir.filePath(QStringLiteral("reading")), encodeInputRead(forged));
    const QString reader = dir.filePath(QStringLiteral("velmora-import-reader"));
    writeFile(reader, "#!/bin/sh\ncat \"$(dirname \"$0\")/reading\"\n");
    // Without the execute permission the importer could not start the script.
    QFile::setPermissions(reader, QFile::ReadOwner | QFile::ExeOwner);
    QProcess process;
    process.start(program, {QStringLiteral("--check"), input});
    QVERIFY(process.waitForFinished(60000));
    // The importer takes the forged reading as a valid one; the control sequences must be dealt
    // with when printing, not by failing.
    QCOMPARE(process.exitCode(), int(ExitWritten));
    // The report goes to standard output and the warnings to standard error, so both are joined
    // before the search.
    const QByteArray printed = process.readAllStandardOutput() + process.readAllStandardError();
    const QString text = QString::fromUtf8(printed);
    QVERIFY2(text.contains(QStringLiteral("warning: T6C01\\x1b]0;owned\\x07\\x1b[2J\\x9b31m"
                                          "\\u202etxt.exe")),
             printed.constData());
    QVERIFY2(text.contains(QStringLiteral("tech.txt\\x1b]0;owned")), printed.constData());
    // Goes through the whole output, not just the two places found above. Of the control
    // characters the line feed alone may appear, since the program ends its own lines with it.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        QVERIFY2(u == u'\n' || (u >= 0x20 && u != 0x7f && !(u >= 0x80 && u <= 0x9f) &&
                                !(u >= 0x202a && u <= 0x202e)),
                 qPrintable(QStringLiteral("U+%1 printed").arg(int(u), 4, 16, QLatin1Char('0'))));
    }
}

// In the expected texts %1 stands for the input path and %2 for the output folder; both are known
// once the test has made its temporary folder.
void TestImporterCli::programExitCodes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // A warning does not change the exit code: the pool is written, and the missing picture is
    // reported on standard error.
    QTest::newRow("written, with a warning")
        << "good" << int(ExitWritten)
        << "TECH.TST from %1: Technician (Element 2), 1 question, 1 sub-element, 1 group, 0 "
           "figures, 1 warning\n"
           "Written: POOLS/TECH.TST, POOLS/TECH.FCC in %2\n"
        << "velmora-import: TECH.TST: warning: T6C01: \"figure T-1\" names figure T-1, for which "
           "there is no picture: the program will not find T-1.bmp\n";
    // The report line still appears on standard output, while the reason and the closing line go
    // to standard error.
    QTest::newRow("refused")
        << "refused" << int(ExitRefused)
        << "TECH.TST from %1: refused (1 problem); Technician (Element 2), 1 question, 1 "
           "sub-element, 1 group, 0 figures, 0 warnings\n"
        << "velmora-import: TECH.TST: refused: T6C01: the question line is 258 "
           "characters long; the program reads 255 (without --strict it is "
           "shortened)\nvelmora-import: nothing was written\n";
    QTest::newRow("input missing") << "missing" << int(ExitFailed) << ""
                                   << "velmora-import: error: cannot find %1\n"
                                      "velmora-import: nothing was written\n";
}

void TestImporterCli::programExitCodes() {
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QStringList text = smallPool();
    QStringList arguments{QStringLiteral("-o"), dir.filePath(QStringLiteral("program"))};
    if (kind == u"refused") {
        // The question text has 255 characters; in the pool file the number and a blank, "01 ",
        // come before it, which makes the 258 of the expected message, three more than the program
        // reads.
        text = {QStringLiteral("T6C01 (C)"), QString(255, u'x'),     QStringLiteral("A. a"),
                QStringLiteral("B. b"),      QStringLiteral("C. c"), QStringLiteral("D. d")};
        // Without this option the long line would be shortened and the pool written.
        arguments << QStringLiteral("--strict");
    }
    // For the missing input the path is made up but no file is written there.
    const QString input = kind == u"missing"
                              ? dir.filePath(QStringLiteral("gone.docx"))
                              : writeFile(dir.path(), QStringLiteral("tech.txt"), utf8Text(text));
    const Run run = runProgram(arguments << input);
    QCOMPARE(run.exitCode, exitCode);
    const QString program = QDir::toNativeSeparators(dir.filePath(QStringLiteral("program")));
    // The two-argument form fills in both paths in one pass, so a "%" inside the temporary path is
    // not taken for a placeholder. The text is used as it stands when it has no placeholder, since
    // arg() would then print a warning.
    QCOMPARE(run.out, out.contains(QStringLiteral("%2")) ? out.arg(input, program)
                      : out.contains(u'%')               ? out.arg(input)
                                                         : out);
    QCOMPARE(run.err, err.contains(u'%') ? err.arg(input) : err);
    // The pool file must exist after exit code ExitWritten and must be absent after the other two,
    // whatever the messages say.
    QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("program/POOLS/TECH.TST"))),
             exitCode == ExitWritten);
}

// The inputs and pictures of one command are read by readers side by side,
// more of them than run at once: what each gives, and each error, stands in
// the order of the command line, as when each is read alone.
void TestImporterCli::inputsReadSideBySide() {
    QTemporaryDir dir;
    // Good and bad inputs alternate, so that errors given in the order the readers finish, not in
    // the order of the command line, could show up as a difference.
    const QStringList inputs{
        writeFile(dir.path(), QStringLiteral("t.txt"), utf8Text(generatedText(u'T', 1, 1, 2))),
        dir.filePath(QStringLiteral("gone.docx")),
        writeFile(dir.path(), QStringLiteral("g.txt"), utf8Text(generatedText(u'G', 2, 1, 1))),
        writeFile(dir.path(), QStringLiteral("junk.pdf"), "no PDF file at all"),
        dir.filePath(QStringLiteral("gone.txt")),
        writeFile(dir.path(), QStringLiteral("e.txt"), utf8Text(generatedText(u'E', 1, 2, 1)))};
    // Guards the purpose of the test: were the limit raised to six or more, the inputs would no
    // longer have to wait for a free reader.
    QVERIFY(inputs.size() > maxReadersAtOnce);
    // The first and fourth pictures are good; the second is missing, the third is no picture, and
    // the fifth has the start of a GIF file and nothing after it.
    const QList<FigureOption> figures{
        {QStringLiteral("T-1"), writeFile(dir.path(), QStringLiteral("a.png"), pictureBytes(8, 6))},
        {QStringLiteral("T-2"), dir.filePath(QStringLiteral("gone.png"))},
        {QStringLiteral("T-3"), writeFile(dir.path(), QStringLiteral("b.png"), "no picture")},
        {QStringLiteral("T-4"), writeFile(dir.path(), QStringLiteral("c.png"), pictureBytes(4, 4))},
        {QStringLiteral("T-5"), writeFile(dir.path(), QStringLiteral("d.gif"), "GIF89a")}};
    ImportOptions check;
    // With checkOnly the many runs leave no files that could influence the next one.
    check.checkOnly = true;
    QStringList alone;
    // The pictures are run before the inputs because the combined run lists their errors first;
    // the other way round the comparison below would fail.
    for (const FigureOption& figure : figures) {
        ImportOptions one = check;
        one.figures = {figure};
        // Alone, a picture read is no pool to import: that error is left out.
        for (const QString& error : importInto(dir.filePath(QStringLiteral("p")), {}, one).errors)
            if (!error.startsWith(QStringLiteral("no pool to import")))
                alone << error;
    }
    for (const QString& input : inputs)
        alone += importInto(dir.filePath(QStringLiteral("p")), {input}, check).errors;
    // Three errors come from the pictures (gone.png, b.png, d.gif) and three from the inputs
    // (gone.docx, junk.pdf, gone.txt). The count makes sure that two empty lists can't pass as
    // equal below.
    QCOMPARE(alone.size(), 6);
    ImportOptions all = check;
    all.figures = figures;
    // The errors of the combined run must match the collected ones in text, number and order.
    QCOMPARE(importInto(dir.filePath(QStringLiteral("p")), inputs, all).errors, alone);
    // Without the failures, each pool in the order of its input.
    const QStringList good{inputs[0], inputs[2], inputs[5]};
    const ImportReport read = importInto(dir.filePath(QStringLiteral("p")), good, check);
    QVERIFY2(read.errors.isEmpty(), qPrintable(errors(read)));
    QStringList sources;
    for (const PoolReport& pool : read.pools)
        sources << pool.source;
    // Each pool keeps the path it was given as its source, so comparing the sources with the
    // inputs tests the order.
    QCOMPARE(sources, good);
}

void TestImporterCli::existingNamesInAnotherCase() {
    // The program matches names without regard to case: an existing
    // "pools/tech.tst" is the file to replace, not one to put a second
    // TECH.TST beside.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("program"));
    // The folder and the file are both in lower case, so the match must work at each step of the
    // path.
    writeFile(out, QStringLiteral("pools/tech.tst"), "old pool");
    writeFile(out, QStringLiteral("pools/review.keep"), "kept");
    writeFile(out, QStringLiteral("bitmaps/t-1.BMP"), "old picture");
    ImportOptions options;
    // The empty name leaves it to the importer to take "T-1" from the file name, which is also the
    // figure the question names.
    options.figures = {
        {QString(), writeFile(dir.path(), QStringLiteral("T-1.png"), pictureBytes(40, 30))}};
    const QString input = writeFile(dir.path(), QStringLiteral("tech.txt"), utf8Text(smallPool()));
    const ImportReport report = importInto(out, {input}, options);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    // The existing names keep their letter case. TECH.FCC is new and gets the importer's own
    // spelling, but goes into the existing "pools" folder instead of a second "POOLS".
    QCOMPARE(entries(out), (QStringList{"bitmaps/t-1.BMP", "pools/TECH.FCC", "pools/review.keep",
                                        "pools/tech.tst"}));
    // The names alone would also be right if nothing had been written, so the contents are looked
    // at: a pool header here and the "BM" of a bitmap below, in place of the old bytes.
    QVERIFY(
        readFile(QDir(out).filePath(QStringLiteral("pools/tech.tst"))).startsWith("SUBELEMENT 6"));
    QVERIFY(readFile(QDir(out).filePath(QStringLiteral("bitmaps/t-1.BMP"))).startsWith("BM"));
    // A file in the folder that the import has no part in keeps its contents.
    QCOMPARE(readFile(QDir(out).filePath(QStringLiteral("pools/review.keep"))), QByteArray("kept"));
}

void TestImporterCli::writeFailureKeepsTheOldFiles() {
    // A file where the Bitmaps folder must go: the run fails before any
    // file is replaced, and leaves no partial file behind.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("program"));
    writeFile(out, QStringLiteral("POOLS/TECH.TST"), "old pool");
    // A folder can't be created where a file of that name lies, which makes the failure certain
    // without touching permissions. The picture in the options is what makes the folder necessary.
    writeFile(out, QStringLiteral("Bitmaps"), "a file, not a folder");
    ImportOptions options;
    options.figures = {
        {QString(), writeFile(dir.path(), QStringLiteral("T-1.png"), pictureBytes(40, 30))}};
    const QString input = writeFile(dir.path(), QStringLiteral("tech.txt"), utf8Text(smallPool()));
    const ImportReport report = importInto(out, {input}, options);
    QCOMPARE(report.exitCode, int(ExitFailed));
    QVERIFY2(errors(report).contains(QStringLiteral("cannot create the folder")),
             qPrintable(errors(report)));
    // The report must not name files as written when the run failed, not even those prepared
    // before the failure.
    QVERIFY(report.written.isEmpty());
    // The list would show a TECH.FCC or a temporary file left behind, which looking at the old
    // pool alone would miss.
    QCOMPARE(entries(out), (QStringList{"Bitmaps", "POOLS/TECH.TST"}));
    QCOMPARE(readFile(QDir(out).filePath(QStringLiteral("POOLS/TECH.TST"))),
             QByteArray("old pool"));
}

void TestImporterCli::checkOnlyWritesNothing() {
    QTemporaryDir dir;
    const QString input = writeFile(dir.path(), QStringLiteral("tech.txt"), utf8Text(smallPool()));
    const Run run = runProgram({QStringLiteral("--check"), QStringLiteral("-o"),
                                dir.filePath(QStringLiteral("program")), input});
    // A check that finds nothing wrong gives the same exit code as a written import, so scripts
    // can use it in the same way.
    QCOMPARE(run.exitCode, int(ExitWritten));
    QVERIFY(run.out.startsWith(QStringLiteral("TECH.TST from ")));
    QVERIFY(!run.out.contains(QStringLiteral("Written")));
    // The output folder itself must not be created either, not just the files in it.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("program"))));
}

void TestImporterCli::writesIntoItsOwnFolderByDefault() {
    // A copy of the importer in a program folder of its own, run from
    // another folder without -o: the pool goes beside the importer, and
    // "Written:" names that folder in full.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("velmora"));
    QVERIFY(QDir().mkpath(program));
    // The program is started from this copy, not from the build folder, so the default output
    // lands in the temporary folder.
    const QString importer = QDir(program).filePath(QStringLiteral("velmora-import"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_IMPORT_EXE), importer));
    // Its reader goes with it, as the install puts it.
    for (const QString& file :
         {QStringLiteral("velmora-import-reader"), QStringLiteral("libvelmora-import-reader.so")})
        QVERIFY(QFile::copy(QFileInfo(QStringLiteral(VELMORA_IMPORT_EXE)).dir().filePath(file),
                            QDir(program).filePath(file)));
    // A folder apart from the importer's shows which of the two is the default; were they the
    // same, the test could not tell.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString input = writeFile(dir.path(), QStringLiteral("tech.txt"), utf8Text(smallPool()));
    QProcess process;
    process.setWorkingDirectory(elsewhere);
    process.start(importer, {input});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), int(ExitWritten));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    // The canonical path is expected because the temporary folder may be reached through a
    // symbolic link.
    QVERIFY2(
        out.contains(QStringLiteral("Written: POOLS/TECH.TST, POOLS/TECH.FCC in %1\n")
                         .arg(QDir::toNativeSeparators(QFileInfo(program).canonicalFilePath()))),
        qPrintable(out));
    QVERIFY(QFileInfo::exists(QDir(program).filePath(QStringLiteral("POOLS/TECH.TST"))));
    // An empty list proves that nothing went into the working directory.
    QCOMPARE(entries(elsewhere), QStringList());
}

// The kind chooses how the test prepares the folder. An empty kept column means that the file at
// novice must not be moved aside.
void TestImporterCli::movesTheSamplePoolAside_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("novice"); // where the Novice pool lies
    QTest::addColumn<QString>("kept");   // where the sample is kept, or empty
    QTest::newRow("the shipped sample") << "sample"
                                        << "POOLS/NOVICE.TST"
                                        << "POOLS/NOVICE.TST.sample";
    // The kept name is made from the existing file's own spelling, with ".sample" added.
    QTest::newRow("in another letter case") << "sample"
                                            << "pools/novice.tst"
                                            << "pools/novice.tst.sample";
    // An earlier kept file is not replaced; the next free name gets a number, starting with 2.
    QTest::newRow("the kept name taken") << "taken"
                                         << "POOLS/NOVICE.TST"
                                         << "POOLS/NOVICE.TST.sample-2";
    // The kept name is still given, because the check must say where the sample would go.
    QTest::newRow("a check only") << "check"
                                  << "POOLS/NOVICE.TST"
                                  << "POOLS/NOVICE.TST.sample";
    // The length is the same as the sample's, so a comparison of sizes alone would take this pool
    // for the sample.
    QTest::newRow("a Novice pool of the learner's own, one byte apart") << "own"
                                                                        << "POOLS/NOVICE.TST"
                                                                        << "";
    QTest::newRow("the sample with a byte more") << "longer"
                                                 << "POOLS/NOVICE.TST"
                                                 << "";
    // The bytes read through the link are those of the sample, but the entry is a link the user
    // made, and it stays.
    QTest::newRow("a symbolic link to the sample") << "link"
                                                   << "POOLS/NOVICE.TST"
                                                   << "";
    // The import writes its own pool to this name, so there is no other class to make room for.
    QTest::newRow("the run imports a Novice pool") << "novice"
                                                   << "POOLS/NOVICE.TST"
                                                   << "";
}

void TestImporterCli::movesTheSamplePoolAside() {
    // Velmora opens the lowest class present: the sample Novice pool that
    // came with it is moved aside when a published pool comes in, so that
    // the window opens that pool; any other Novice pool stays.
    QFETCH(QString, kind);
    QFETCH(QString, novice);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("program"));
    QByteArray bytes = readFile(QStringLiteral(VELMORA_SOURCE_DIR "/resources/pools/NOVICE.TST"));
    // Makes sure the shipped pool was really read; with empty bytes the comparisons below would
    // prove nothing.
    QVERIFY(bytes.startsWith("SUBELEMENT "));
    // Changes one byte in the middle and keeps the length. Should it be an "x" already, it becomes
    // "y", so there is a difference in each case.
    if (kind == u"own")
        bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'x' ? 'y' : 'x';
    if (kind == u"longer")
        bytes += "\r\n";
    if (kind == u"link") {
        // The target lies outside the program folder, so it doesn't appear among the entries. The
        // POOLS folder has to be made first, since QFile::link creates no folders.
        const QString target = writeFile(dir.path(), QStringLiteral("sample.tst"), bytes);
        QVERIFY(QDir().mkpath(QDir(out).filePath(QStringLiteral("POOLS"))));
        QVERIFY(QFile::link(target, QDir(out).filePath(novice)));
    } else {
        writeFile(out, novice, bytes);
    }
    if (kind == u"taken")
        writeFile(out, QStringLiteral("POOLS/NOVICE.TST.sample"), "kept earlier");
    // A review of the Novice pool, which must stay where it is when the pool is moved aside.
    writeFile(out, QStringLiteral("review.Nov"), "\x01\x02");

    QStringList text = smallPool();
    // Turns the sub-element, group and question ids into Novice ones, T6C01 into N6C01. The figure
    // name "T-1" does not contain "T6" and stays.
    if (kind == u"novice")
        text.replaceInStrings(QStringLiteral("T6"), QStringLiteral("N6"));
    const QString input = writeFile(dir.path(), QStringLiteral("pool.txt"), utf8Text(text));
    ImportOptions options;
    options.checkOnly = kind == u"check";
    // Taken before the run, so that the check can be shown to leave the folder exactly as it was.
    const QStringList before = entries(out);
    const ImportReport report = importInto(out, {input}, options);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    const QStringList lines = outputLines(report);
    const QString line = sampleLine(report);
    if (kept.isEmpty()) {
        QCOMPARE(line, QString());
        // Through a link the size is that of its target. When the size is wrong this gives the two
        // numbers, which the comparison of the bytes below does not.
        if (kind != u"novice")
            QCOMPARE(QFileInfo(QDir(out).filePath(novice)).size(), qint64(bytes.size()));
        // For the imported Novice pool the old bytes must be gone; in the other cases of this
        // branch they must be unchanged.
        QCOMPARE(readFile(QDir(out).filePath(novice)) == bytes, kind != u"novice");
        QVERIFY(!QFileInfo::exists(QDir(out).filePath(novice + QStringLiteral(".sample"))));
        return;
    }
    const QString keptPath = QDir::toNativeSeparators(QDir::cleanPath(QDir(out).filePath(kept)));
    // The first name is the bare file name and the last the full path of the kept file. The
    // wording depends on the check, which must not claim that something was moved.
    QCOMPARE(line, QStringLiteral("%1: the sample Novice pool that came with Velmora %2 %3, so "
                                  "that Velmora opens the pool imported at start")
                       .arg(QFileInfo(novice).fileName(),
                            kind == u"check" ? QStringLiteral("would be moved aside as")
                                             : QStringLiteral("is moved aside as"),
                            keptPath));
    // The sentence is among the lines the program prints, and it is there once.
    QCOMPARE(lines.count(line), 1);
    if (kind == u"check") {
        QCOMPARE(entries(out), before);
        return;
    }
    QVERIFY(!QFileInfo::exists(QDir(out).filePath(novice)));
    // The sample is kept byte for byte, so that the learner can put it back by renaming it.
    QCOMPARE(readFile(QDir(out).filePath(kept)), bytes);
    QCOMPARE(readFile(QDir(out).filePath(QStringLiteral("review.Nov"))), QByteArray("\x01\x02"));
    if (kind == u"taken")
        QCOMPARE(readFile(QDir(out).filePath(QStringLiteral("POOLS/NOVICE.TST.sample"))),
                 QByteArray("kept earlier"));
    // A second import finds no sample to move.
    const ImportReport again = importInto(out, {input});
    QCOMPARE(sampleLine(again), QString());
}

// As in the other tests without windows, a QCoreApplication is enough, so no display is needed.
QTEST_GUILESS_MAIN(TestImporterCli)
#include "tst_importer_cli.moc"
