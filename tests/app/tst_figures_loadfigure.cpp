// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the figure a question names, the three reports of what went
// wrong, and the swap between the main window and the figure window.

#include "app/FigureFile.h"
#include "app/PicForm.h"
#include "files/FileIO.h"
#include "format/FigureName.h"
#include "ShowHideLog.h"
#include "support/BmpFixtures.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace vel;
using namespace vel::test;

namespace {

// Checks how the figure named in a question's text is found, read and reported, on two levels. The
// first tests call the search and the loader directly through loadFor() and look at the returned
// image and message. The later ones run a whole Program on the pool from figurePool() and watch
// the captions, the message boxes and the two windows. The expected reports are built by three
// helpers and compared whole, line breaks included. The fault injector and the message box hook
// outlive a single test, so they are reset around each one.
QString missingText(const QString& path) {
    return QStringLiteral("Sorry, can' find the picture file\r") + path +
           QStringLiteral(".\rPictures for figures must be in the Bitmaps\r"
                          "subdirectory of the Velmora program directory.");
}

// Names no file, so every kind of damaged picture leads to the same text.
QString mangledText() {
    return QStringLiteral("Sorry--Bitmap image is not valid\rThis picture file must have gotten\r"
                          "mangled.  Try re-installing the program.");
}

// Here the path ends the first line without a period, unlike the report of a missing file.
QString cannotOpenText(const QString& path) {
    return QStringLiteral("Sorry--Cannot open file ") + path +
           QStringLiteral("\rIf another program is using this picture file,\r"
                          "close that program and try again.");
}

// Loads the figure a question text names in the pool of the title letter.
FigureLoad loadFor(const ProgramFolder& folder, const QString& text, char letter) {
    // Latin-1 has one byte per character, so the position found in the bytes is also the position
    // in the QString handed to the loader.
    const int start = findFigureStart(text.toLatin1(), letter);
    return loadFigureFile(folder.path(), text, start);
}

// A Novice pool of one group: a figure that is there, one that is missing,
// one that is no bitmap, and a question without a figure.
QStringList figurePool() {
    // Three heading lines come first, then six lines for each question: its text, "1" and four
    // answers. Question 2 therefore starts at index 9 and its answer A is at index 11.
    QStringList lines = {QStringLiteral("SUBELEMENT 1 Lamps:figures"), QStringLiteral("1"),
                         QStringLiteral("GROUP 1A Lamps:figures")};
    // The third question says "diagram" and writes its name with a small n, so it covers a second
    // word for a figure as well as the spelling of the name.
    const char* questions[] = {
        "1. Which lamp is lit in Figure N-1?", "2. Which part is marked X in figure N-7?",
        "3. What does diagram n-3 show?", "4. Which colour is the test lamp?"};
    for (const char* question : questions) {
        // All questions share the same answers. A test that has to see the answers change must
        // alter a line itself, as reportsWhileTheNewQuestionIsShown() does.
        lines << QLatin1String(question) << QStringLiteral("1") << QStringLiteral("A.Green")
              << QStringLiteral("B.Blue") << QStringLiteral("C.Red") << QStringLiteral("D.White");
    }
    return lines;
}

// Whether the image is the test pattern of the given size.
bool isPattern(const QImage& image, int width, int height) {
    // The size is compared first, so that the loops never ask for a pixel outside the image.
    if (image.size() != QSize(width, height))
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (image.pixel(x, y) != patternColor(x, y))
                return false;
        }
    }
    return true;
}

} // namespace

class TestLoadFigure : public QObject {
    Q_OBJECT
private slots:
    void init() {
        recordPlatform();
        // A fault left armed by an earlier test would otherwise strike the first file opened here.
        fileio::FaultInjector::reset();
    }
    void cleanup() {
        // The hook set in reportsWhileTheNewQuestionIsShown() refers to local variables of that
        // test. QtTest runs cleanup() after a failed test too, so the hook is gone before a later
        // message box could call it.
        MessageBox::setOnShow(nullptr);
        fileio::FaultInjector::reset();
    }

    // The figure file, without a window.
    void loadsTheNamedFile();
    void matchesFolderAndFileWithoutRegardToCase();
    void reportsAMissingFileWithItsPath_data();
    void reportsAMissingFileWithItsPath();
    void looksUpNoNameThatLeavesTheFolder_data();
    void looksUpNoNameThatLeavesTheFolder();
    void reportsAFileThatIsNoValidBitmap_data();
    void reportsAFileThatIsNoValidBitmap();
    void reportsAFileThatCannotBeOpened();

    // Through the program's windows.
    void loadsTheFigureWhenTheQuestionIsShown();
    void keepsTheOldPictureAfterEachFailure();
    void reportsWhileTheNewQuestionIsShown();
    void hidesTheButtonForAQuestionWithoutFigure();
    void reportsAFigureThatCannotBeOpened();
    void swapsTheWindowsAndBack();
};

void TestLoadFigure::loadsTheNamedFile() {
    ProgramFolder folder;
    folder.write(QStringLiteral("Bitmaps/N-1.bmp"), bmp24(9, 5));

    const FigureLoad load =
        loadFor(folder, QStringLiteral("Which lamp is lit in Figure N-1?"), 'N');
    QVERIFY2(load.loaded(), qPrintable(load.message));
    QCOMPARE(load.image.size(), QSize(9, 5));
    // The last column of the bottom row in a picture of 9 by 5.
    QCOMPARE(load.image.pixel(8, 4), patternColor(8, 4));
}

void TestLoadFigure::matchesFolderAndFileWithoutRegardToCase() {
    ProgramFolder folder;
    // Folder, name and extension all differ in case from "Bitmaps/N-1.bmp", so on a case-sensitive
    // file system the plain path would not find the file.
    folder.write(QStringLiteral("BITMAPS/n-1.BMP"), bmp24(3, 3));

    const FigureLoad load =
        loadFor(folder, QStringLiteral("Which lamp is lit in Figure N-1?"), 'N');
    QVERIFY2(load.loaded(), qPrintable(load.message));
    QCOMPARE(load.image.size(), QSize(3, 3));
}

void TestLoadFigure::reportsAMissingFileWithItsPath_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("relative"); // the path after the program folder

    QTest::newRow("N-7 missing") << QStringLiteral("Which part is marked X in figure N-7?") << 'N'
                                 << QStringLiteral("Bitmaps/N-7.bmp");
    // The report repeats the name as the question writes it, n-2 and not N-2, and the period that
    // ends the sentence is not taken as part of the name.
    QTest::newRow("case kept as written") << QStringLiteral("What is shown in figure n-2.") << 'N'
                                          << QStringLiteral("Bitmaps/n-2.bmp");
    // A reference without a usable name is still looked up and reported, with nothing before the
    // extension.
    QTest::newRow("empty name from the figure above")
        << QStringLiteral("What does the figure above show?") << 'A'
        << QStringLiteral("Bitmaps/.bmp");
}

void TestLoadFigure::reportsAMissingFileWithItsPath() {
    QFETCH(QString, text);
    QFETCH(char, letter);
    QFETCH(QString, relative);
    ProgramFolder folder;
    // Another figure is there; the one named is not.
    folder.write(QStringLiteral("Bitmaps/N-1.bmp"), bmp24(2, 2));

    const FigureLoad load = loadFor(folder, text, letter);
    QVERIFY(!load.loaded());
    QVERIFY(load.image.isNull());
    // The relative path is appended directly, so folder.path() has to end with a slash.
    QCOMPARE(load.message, missingText(folder.path() + relative));
    // Its second line ends with the path and a period.
    QVERIFY(load.message.split(QLatin1Char('\r')).at(1).endsWith(relative + QStringLiteral(".")));
}

// In every row a valid bitmap lies where the name would lead. The report of a missing file can
// then only come from the name being refused.
void TestLoadFigure::looksUpNoNameThatLeavesTheFolder_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("placed");   // a valid bitmap the name would reach
    QTest::addColumn<QString>("relative"); // the path reported

    QTest::newRow("slash into a sub-folder")
        << QStringLiteral("See figure N/1 now") << QStringLiteral("Bitmaps/N/1.bmp")
        << QStringLiteral("Bitmaps/N/1.bmp");
    // Where only the slash separates folders, a backslash is an ordinary character and such a file
    // can exist. The name is refused all the same.
    QTest::newRow("backslash in the name")
        << QStringLiteral("See figure N\\1 now") << QStringLiteral("Bitmaps/N\\1.bmp")
        << QStringLiteral("Bitmaps/N\\1.bmp");
    // This path leads back into Bitmaps itself, to 1.bmp, and still counts as missing. The report
    // shows it as written, not shortened.
    QTest::newRow("through the parent folder")
        << QStringLiteral("See figure N/../1 now") << QStringLiteral("Bitmaps/1.bmp")
        << QStringLiteral("Bitmaps/N/../1.bmp");
    // Two dots in a row are enough for a refusal, even with no slash beside them.
    QTest::newRow("two dots") << QStringLiteral("See figure N..1 now")
                              << QStringLiteral("Bitmaps/N..1.bmp")
                              << QStringLiteral("Bitmaps/N..1.bmp");
}

void TestLoadFigure::looksUpNoNameThatLeavesTheFolder() {
    QFETCH(QString, text);
    QFETCH(QString, placed);
    QFETCH(QString, relative);
    ProgramFolder folder;
    folder.write(placed, bmp24(2, 2));
    // Without the folder N, the path N/../1.bmp could fail to resolve by itself and that row would
    // pass for the wrong reason.
    QVERIFY(QDir().mkpath(folder.path() + QStringLiteral("Bitmaps/N")));
    folder.write(QStringLiteral("Bitmaps/1.bmp"), bmp24(2, 2));
    // Makes sure that the bitmap really is there before the loader is expected to call it missing.
    QVERIFY(QFileInfo(folder.path() + placed).isFile());

    const FigureLoad load = loadFor(folder, text, 'N');
    QVERIFY(load.image.isNull());
    QCOMPARE(load.message, missingText(folder.path() + relative));
}

void TestLoadFigure::reportsAFileThatIsNoValidBitmap_data() {
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray whole = bmp24(6, 6);
    QTest::newRow("text") << QByteArray("Not a picture at all\r\n");
    QTest::newRow("empty") << QByteArray();
    // The header stays whole and still promises 6 rows. At 3 bytes a pixel a row takes 18 bytes,
    // padded to 20, so the cut removes one full row.
    QTest::newRow("truncated rows") << whole.left(whole.size() - 20);
    BmpLayout huge;
    // The header claims 30000 by 30000, which is 900 million pixels, while only 12 bytes of pixel
    // data follow.
    huge.width = 30000;
    huge.height = 30000;
    huge.pixels = QByteArray(12, '\0');
    QTest::newRow("absurd size") << bmpBytes(huge);
}

void TestLoadFigure::reportsAFileThatIsNoValidBitmap() {
    QFETCH(QByteArray, bytes);
    ProgramFolder folder;
    folder.write(QStringLiteral("Bitmaps/N-1.bmp"), bytes);

    const FigureLoad load =
        loadFor(folder, QStringLiteral("Which lamp is lit in Figure N-1?"), 'N');
    QVERIFY(load.image.isNull());
    QCOMPARE(load.message, mangledText());
}

void TestLoadFigure::reportsAFileThatCannotBeOpened() {
    ProgramFolder folder;
    folder.write(QStringLiteral("Bitmaps/N-1.bmp"), bmp24(2, 2));

    // The file is present and valid, so the failed open is the only thing that can go wrong. The
    // fault is armed after the file is written and right before the load, so that the load's own
    // open is the first one counted.
    fileio::FaultInjector::failNth(1, EACCES, fileio::Op::Open);
    const FigureLoad load =
        loadFor(folder, QStringLiteral("Which lamp is lit in Figure N-1?"), 'N');
    QVERIFY(load.image.isNull());
    QCOMPARE(load.message, cannotOpenText(folder.path() + QStringLiteral("Bitmaps/N-1.bmp")));
}

void TestLoadFigure::loadsTheFigureWhenTheQuestionIsShown() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), figurePool());
    folder.write(QStringLiteral("Bitmaps/N-1.bmp"), bmp24(30, 20));
    Program program(folder);
    program.activate();
    // Empties the list of messages, so that later checks see only what the test itself causes.
    takeMessageTexts(); // the About box

    // The number in front of the question in the pool is not part of the caption.
    QCOMPARE(program->QText->caption(), QStringLiteral("Which lamp is lit in Figure N-1?"));
    QVERIFY(program->FigButton->isVisible());
    // The picture is already in the figure window although that window has not been shown: loading
    // goes with the question, not with the Figure button.
    QVERIFY(isPattern(program.pic().picture(), 30, 20));
    QVERIFY(!program.pic().isVisible());
}

void TestLoadFigure::keepsTheOldPictureAfterEachFailure() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), figurePool());
    folder.write(QStringLiteral("Bitmaps/N-1.bmp"), bmp24(30, 20));
    // The file starts with BM, the signature of a bitmap, so it takes more than a look at the
    // first two bytes to reject it.
    folder.write(QStringLiteral("Bitmaps/n-3.bmp"), QByteArray("BM garbage"));
    Program program(folder);
    program.activate();
    takeMessageTexts();
    // QImage shares its data until one side changes, so this copy keeps the first picture even if
    // the window is given another one.
    const QImage first = program.pic().picture();
    QVERIFY(isPattern(first, 30, 20));

    // Question 2: N-7.bmp is missing.
    program->NextBitBtnClick();
    // Taking the texts also clears them, so each step is compared with exactly the one message it
    // caused.
    QCOMPARE(takeMessageTexts(),
             QStringList{missingText(folder.path() + QStringLiteral("Bitmaps/N-7.bmp"))});
    // The button follows from the question naming a figure, not from the load having worked.
    QVERIFY(program->FigButton->isVisible());
    QCOMPARE(program.pic().picture(), first);
    QCOMPARE(program->AText->caption(), QStringLiteral("Green"));

    // Question 3: n-3.bmp holds no bitmap.
    program->NextBitBtnClick();
    QCOMPARE(takeMessageTexts(), QStringList{mangledText()});
    QVERIFY(program->FigButton->isVisible());
    QCOMPARE(program.pic().picture(), first);

    // The button still brings up the figure window with the old picture.
    QTest::mouseClick(program->FigButton, Qt::LeftButton);
    QVERIFY(program.pic().isVisible());
    QCOMPARE(program.pic().picture(), first);
}

void TestLoadFigure::reportsWhileTheNewQuestionIsShown() {
    ProgramFolder folder;
    QStringList pool = figurePool();
    // Index 11 is 3 heading lines, 6 lines of question 1, and the text and "1" of question 2. The
    // new wording lets the test tell question 2's answers from those of question 1.
    pool[11] = QStringLiteral("A.The switch"); // question 2's answer A
    folder.writePool(QStringLiteral("NOVICE.TST"), pool);
    folder.write(QStringLiteral("Bitmaps/N-1.bmp"), bmp24(4, 4));
    Program program(folder);
    program.activate();
    takeMessageTexts();

    QString questionShown;
    QString answerShown;
    bool buttonShown = false;
    // The hook runs while NextBitBtnClick() is still at work, so it catches the window halfway
    // through the change of question. The values are stored and compared after the click has
    // returned.
    MessageBox::setOnShow([&](const MessageBox::Record&) {
        questionShown = program->QText->caption();
        answerShown = program->AText->caption();
        buttonShown = program->FigButton->isVisible();
    });
    program->NextBitBtnClick();

    // The question is new, its answers still the last question's.
    QCOMPARE(questionShown, QStringLiteral("Which part is marked X in figure N-7?"));
    // This fixes the order of the steps: the question and the Figure button change first, then the
    // figure is loaded and reported, and the answers come last.
    QCOMPARE(answerShown, QStringLiteral("Green"));
    QVERIFY(buttonShown);
    QCOMPARE(program->AText->caption(), QStringLiteral("The switch"));
}

void TestLoadFigure::hidesTheButtonForAQuestionWithoutFigure() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), figurePool());
    Program program(folder);
    program.activate();
    // Three steps lead from question 1 to question 4, the one without a figure. No bitmaps are
    // written here, so the reports on the way are left unread.
    for (int k = 0; k < 3; ++k)
        program->NextBitBtnClick();
    QCOMPARE(program->QText->caption(), QStringLiteral("Which colour is the test lamp?"));
    QVERIFY(!program->FigButton->isVisible());
}

void TestLoadFigure::reportsAFigureThatCannotBeOpened() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), figurePool());
    folder.write(QStringLiteral("Bitmaps/N-1.bmp"), bmp24(5, 5));
    Program program(folder);
    program.activate();
    takeMessageTexts();
    const QImage first = program.pic().picture();

    const QString text = QStringLiteral("Which lamp is lit in Figure N-1?");
    // Armed only now, because activating the program opens the pool and the first figure and would
    // have used up the fault.
    fileio::FaultInjector::failNth(1, EACCES, fileio::Op::Open);
    // The same figure is loaded again by a direct call, so no change of question takes part.
    program->LoadFigure(text, findFigureStart(text.toLatin1(), 'N'));

    const QList<MessageBox::Record> records = MessageBox::takeRecords();
    // The other tests compare only texts. This one also fixes the number of boxes, their kind,
    // their button and the help context.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].text, cannotOpenText(folder.path() + QStringLiteral("Bitmaps/N-1.bmp")));
    QCOMPARE(records[0].kind, MsgKind::Information);
    QCOMPARE(records[0].buttons, MsgButtons::OK);
    QCOMPARE(records[0].helpContext, 0);
    QCOMPARE(program.pic().picture(), first);
}

void TestLoadFigure::swapsTheWindowsAndBack() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), figurePool());
    folder.write(QStringLiteral("Bitmaps/N-1.bmp"), bmp24(40, 30));
    Program program(folder);
    program.activate();
    // The log entries begin with the object name, so the window needs a known one before the log
    // is compared.
    program.pic().setObjectName(QStringLiteral("PicForm"));

    ShowHideLog log;
    // Watching starts after activate(), so the first showing of the main window is not logged.
    log.watch(&program.form());
    log.watch(&program.pic());
    const QString mainName = program.form().objectName();

    // The Figure button: the figure window first, then the main window goes.
    QTest::mouseClick(program->FigButton, Qt::LeftButton);
    QVERIFY(program.pic().isVisible());
    QVERIFY(!program.form().isVisible());
    // The new window is shown before the old one is hidden, so one of the two is always on the
    // screen during the swap.
    QCOMPARE(log.entries,
             QStringList({QStringLiteral("PicForm shown"), mainName + QStringLiteral(" hidden")}));
    program.pic().grab().save(QCoreApplication::applicationDirPath() +
                              QStringLiteral("/picform_loaded.png"));

    // Closing the figure window from its title bar brings the main window back.
    log.entries.clear();
    // close() returns false because the figure window declines the close event. It is hidden by
    // the swap instead and stays usable for the next figure.
    QVERIFY(!program.pic().close());
    QVERIFY(program.form().isVisible());
    QVERIFY(!program.pic().isVisible());
    // The same order on the way back: the main window appears before the figure window goes.
    QCOMPARE(log.entries,
             QStringList({mainName + QStringLiteral(" shown"), QStringLiteral("PicForm hidden")}));

    // And the figure window is there for the next use.
    QTest::mouseClick(program->FigButton, Qt::LeftButton);
    QVERIFY(program.pic().isVisible());
    QVERIFY(!program.form().isVisible());
    // The button in the figure window is the second way back and must end in the same state as the
    // title bar.
    QTest::mouseClick(program.pic().TextButton, Qt::LeftButton);
    QVERIFY(program.form().isVisible());
    QVERIFY(!program.pic().isVisible());
    // The swaps themselves must not bring up any message. The list was not emptied here, so the
    // one from the start may still be in it.
    QVERIFY(MessageBox::records().size() <= 1); // only the About box
}

QTEST_MAIN(TestLoadFigure)
#include "tst_figures_loadfigure.moc"
