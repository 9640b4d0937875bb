// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: the recording seam the window tests use, the topic
// list, the real help window with its contents, search and page on using
// help, a missing help file, and the help document the program ships.

#include "files/FileNames.h"
#include "platform/HelpViewer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vel;

namespace {

// The array has static storage, so the address that datum makes of it stays valid for the whole
// run, whenever winHelp reads the text.
const char searchMacro[] = "Search()";

// Turns the address of a C string into the integer argument of winHelp, as a HELP_COMMAND request
// passes its macro. Nothing is copied here, so the text has to live at least as long as the call
// that reads it.
quintptr datum(const char* text) {
    return reinterpret_cast<quintptr>(text);
}

// A small help document with three topics and enough text to scroll.
QByteArray sampleHelp() {
    // 80 paragraphs follow each of the three topic headings, so "Review files" has 160 of them
    // above it. That distance is what lets searchFiltersAndJumps demand a scroll position above
    // zero. The filler must stay free of the words the tests type into the filter, such as
    // "review" and "files", or the expected lists change.
    QByteArray filler;
    for (int i = 0; i < 80; ++i)
        filler += "<p>Filler paragraph to make the document scroll.</p>\n";
    // The bold word in the second heading makes the titles depend on tags being removed: the
    // search dialog must list "The answer buttons".
    return "<html><head><meta charset=\"utf-8\"><title>Sample Help</title></head><body>\n"
           "<h1>Sample Help Contents</h1>\n"
           "<ul><li><a href=\"#menus\">Menus</a></li></ul>\n"
           "<h2 id=\"menus\">The menus</h2>\n" +
           filler + "<h2 id=\"buttons\">The <b>answer</b> buttons</h2>\n" + filler +
           "<h2 id=\"review-files\">Review files</h2>\n" + filler + "</body></html>\n";
}

// Reads the shipped document straight from the source resources, without the viewer.
// VELMORA_RESOURCE_DIR is joined to the name by literal concatenation, so the build must define it
// as a string literal. A file that cannot be opened gives an empty string, which
// shippedHelpHasTheTopicsTheLearnerNeeds checks for.
QString resourceHelp() {
    QFile file(QStringLiteral(VELMORA_RESOURCE_DIR "/VELMORA.HLP"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Qt Test runs the private slots in the order declared, with init and cleanup around each test
// function and each data row; a slot ending in _data supplies the rows for its namesake. The tests
// share the static state of HelpViewer: recording mode, the recorded requests, the search folder
// and the window. Most of the window tests write a document into a temporary folder, point the
// viewer at it, send requests through winHelp and then look at the widgets.
class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void recordsRequestsInOrder();
    void recordingTakesTheMacroFromTheDatum();
    void helpFileIsKept();
    void searchDirDefaultsToTheProgramsFolder();

    void topicsAreTheNamedSecondLevelHeadings_data();
    void topicsAreTheNamedSecondLevelHeadings();
    void topicTextRunsToTheNextTopic_data();
    void topicTextRunsToTheNextTopic();
    void searchFindsWordsInTitlesAndTexts_data();
    void searchFindsWordsInTitlesAndTexts();

    void contentsShowTheDocument();
    void helpFileIsFoundWithoutRegardToCase();
    void searchOpensOnTopOfTheContents();
    void searchFiltersAndJumps();
    void searchWithoutContentsLoadsThemFirst();
    void howToUseHelpPage();
    void backReturnsToThePreviousPage();
    void missingFileIsReportedInTheWindow();
    void fileThatAppearsLaterIsShown();
    void whatIsNoHelpDocumentIsReportedAtOnce_data();
    void whatIsNoHelpDocumentIsReportedAtOnce();
    void unknownRequestsAreRefused();

    void shippedHelpHasTheTopicsTheLearnerNeeds();
    void shippedHelpLinksAllLead();
    void shippedHelpSearchFindsWordsOfTheText_data();
    void shippedHelpSearchFindsWordsOfTheText();
};

// Recording is switched off so that winHelp reaches the real window, and requests left from an
// earlier test are dropped. An empty search folder stands for the default one, which
// searchDirDefaultsToTheProgramsFolder relies on.
void TestHelp::init() {
    HelpViewer::setTestMode(false);
    HelpViewer::clear();
    HelpViewer::setSearchDir(QString());
}

// Qt Test calls this even when a failed check has left the test early, so the shared state is
// reset here and not at the end of each test. The temporary folders are gone once a test returns,
// hence the search folder must not keep naming one.
void TestHelp::cleanup() {
    if (HelpWindow* window = HelpViewer::window()) {
        // The dialog may not exist, since a test need not have asked for a search. Both windows
        // are hidden and not deleted here, so a test should not count on a newly made window.
        if (window->searchDialog() != nullptr)
            window->searchDialog()->hide();
        window->hide();
    }
    HelpViewer::setTestMode(false);
    HelpViewer::setSearchDir(QString());
}

// Sends three requests in recording mode and reads them back. No help document is prepared, yet
// winHelp must answer true each time, because callers see the same result as for a shown page.
void TestHelp::recordsRequestsInOrder() {
    HelpViewer::setTestMode(true);
    QWidget owner;
    QVERIFY(winHelp(&owner, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    QVERIFY(winHelp(&owner, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro)));
    QVERIFY(winHelp(&owner, QStringLiteral("VELMORA.HLP"), HELP_HELPONHELP, 0));
    const QList<HelpViewer::Request>& requests = HelpViewer::requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].command, HELP_CONTENTS);
    // The number is written out to pin the value of HELP_COMMAND itself; comparing with the
    // constant would still pass if its definition changed.
    QCOMPARE(requests[1].command, 0x0102u);
    QCOMPARE(requests[2].command, HELP_HELPONHELP);
    for (const HelpViewer::Request& request : requests)
        QCOMPARE(request.file, QStringLiteral("VELMORA.HLP"));
    // A datum of 0 leaves the macro empty. The macro is kept for HELP_COMMAND requests, whose
    // datum is the address of a text.
    QCOMPARE(requests[0].macro, QString());
    QCOMPARE(requests[1].macro, QStringLiteral("Search()"));
    // Nothing is shown in recording mode.
    QVERIFY(!HelpViewer::window()->isVisible());
    HelpViewer::clear();
    QVERIFY(HelpViewer::requests().isEmpty());
}

// Recording keeps whatever macro text it is given, even one other than "Search()"; refusing macros
// is left to the real window, as unknownRequestsAreRefused shows. A zero datum must be recorded as
// an empty macro and not be read as an address.
void TestHelp::recordingTakesTheMacroFromTheDatum() {
    HelpViewer::setTestMode(true);
    const char other[] = "JumpId(`main')";
    winHelp(nullptr, QStringLiteral("x.hlp"), HELP_COMMAND, datum(other));
    winHelp(nullptr, QStringLiteral("x.hlp"), HELP_COMMAND, 0);
    QCOMPARE(HelpViewer::requests()[0].macro, QStringLiteral("JumpId(`main')"));
    QCOMPARE(HelpViewer::requests()[1].macro, QString());
}

void TestHelp::helpFileIsKept() {
    setHelpFile(QStringLiteral("VELMORA.HLP"));
    QCOMPARE(helpFile(), QStringLiteral("VELMORA.HLP"));
}

void TestHelp::searchDirDefaultsToTheProgramsFolder() {
    // The folder carries its trailing slash, and setSearchDir hands back what it was given. This
    // is why the tests below add a slash to the path of a QTemporaryDir, which has none.
    QCOMPARE(HelpViewer::searchDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    HelpViewer::setSearchDir(QStringLiteral("/elsewhere/"));
    QCOMPARE(HelpViewer::searchDir(), QStringLiteral("/elsewhere/"));
}

// Each row gives a document and two parallel lists: entry i of the anchors belongs to entry i of
// the titles.
void TestHelp::topicsAreTheNamedSecondLevelHeadings_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("anchors");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("plain") << QStringLiteral(
                                  "<h2 id=\"a\">Alpha</h2><p>x</p><h2 id=\"b\">Beta</h2>")
                           << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                           << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    // Upper-case tags, an attribute before the id, single quotes, an inner tag, an entity and a
    // line break all at once. The newline and the blank after "B" collapse into one blank, giving
    // "The A & B buttons".
    QTest::newRow("markup and entities in the title")
        << QStringLiteral("<H2 class=\"t\" id='x-1'>The <b>A</b> &amp; B\n buttons</H2>")
        << QStringList{QStringLiteral("x-1")} << QStringList{QStringLiteral("The A & B buttons")};
    // Four headings give one topic: the h1 and the h3 have ids but the wrong level, the first h2
    // has the level but no id, and "d" has both.
    QTest::newRow("other headings and unnamed h2 are no topics")
        << QStringLiteral("<h1 id=\"top\">Top</h1><h2>No id</h2><h3 id=\"c\">Small</h3>"
                          "<h2 id=\"d\">Dee</h2>")
        << QStringList{QStringLiteral("d")} << QStringList{QStringLiteral("Dee")};
    QTest::newRow("no topics") << QStringLiteral("<p>nothing</p>") << QStringList{}
                               << QStringList{};
    // Without a closing h2 tag there is no end to the title, so the heading is dropped and does
    // not swallow the rest of the document.
    QTest::newRow("unclosed heading")
        << QStringLiteral("<h2 id=\"e\">Broken") << QStringList{} << QStringList{};
}

// Whole lists are compared, so a missing, extra or reordered topic fails as well as a wrong title.
void TestHelp::topicsAreTheNamedSecondLevelHeadings() {
    QFETCH(QString, html);
    QFETCH(QStringList, anchors);
    QFETCH(QStringList, titles);
    QStringList gotAnchors;
    QStringList gotTitles;
    for (const HelpTopic& topic : helpTopics(html)) {
        gotAnchors << topic.anchor;
        gotTitles << topic.title;
    }
    QCOMPARE(gotAnchors, anchors);
    QCOMPARE(gotTitles, titles);
}

void TestHelp::topicTextRunsToTheNextTopic_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("texts");
    // "intro" stands before the first topic and "after" follows the end of the body, so neither
    // may show up in a text. The heading's own words are not part of the text either.
    QTest::newRow("each topic to the next heading, the last to the end of the body")
        << QStringLiteral("<body><h1>Top</h1><p>intro</p><h2 id=\"a\">Alpha</h2><p>one</p>"
                          "<h2 id=\"b\">Beta</h2><p>two</p></body><p>after</p>")
        << QStringList{QStringLiteral("one"), QStringLiteral("two")};
    // The entity is decoded, and the newline with its two blanks becomes one; the blanks around
    // the list are trimmed away.
    QTest::newRow("markup, entities and blanks")
        << QStringLiteral("<h2 id=\"a\">A</h2>\n<ul><li>Save &amp;\n  <b>quit</b></li></ul>\n")
        << QStringList{QStringLiteral("Save & quit")};
    // A tag counts as a word break: "Sub" and "x" touch in the markup, with only tags between
    // them, yet come out as "Sub x". Without that, a search would meet joined words such as
    // "Subx". Topic b has nothing after its heading and gives an empty text, but stays in the
    // list.
    QTest::newRow("smaller headings and unnamed h2 belong to the topic")
        << QStringLiteral("<h2 id=\"a\">A</h2><h3>Sub</h3><p>x</p><h2>Plain</h2><p>y</p>"
                          "<h2 id=\"b\">B</h2>")
        << QStringList{QStringLiteral("Sub x Plain y"), QString()};
    QTest::newRow("no body end") << QStringLiteral("<h2 id=\"a\">A</h2>tail text")
                                 << QStringList{QStringLiteral("tail text")};
}

void TestHelp::topicTextRunsToTheNextTopic() {
    QFETCH(QString, html);
    QFETCH(QStringList, texts);
    QStringList got;
    for (const HelpTopic& topic : helpTopics(html))
        got << topic.text;
    QCOMPARE(got, texts);
}

// The expected titles are in result order, so the rows fix the ranking as well as the matches.
void TestHelp::searchFindsWordsInTitlesAndTexts_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("empty: every topic")
        << QString() << QStringList{"The menus", "Save and load", "Sounds", "Review files"};
    QTest::newRow("blanks only: every topic")
        << QStringLiteral("   ")
        << QStringList{"The menus", "Save and load", "Sounds", "Review files"};
    QTest::newRow("a word of a text") << QStringLiteral("beep") << QStringList{"Sounds"};
    // "Save and load" is third party to neither text: it matches by title and so moves ahead of
    // "The menus", which comes earlier in the document but has "Save" only in its text. "Review
    // files" follows through "you can save it".
    QTest::newRow("title matches first, then the texts in document order")
        << QStringLiteral("save") << QStringList{"Save and load", "The menus", "Review files"};
    QTest::newRow("without regard to case") << QStringLiteral("BEEP") << QStringList{"Sounds"};
    QTest::newRow("inside a longer word")
        << QStringLiteral("sav") << QStringList{"Save and load", "The menus", "Review files"};
    // Three topics contain "save", but just one also contains "review". The words are looked up
    // singly and need not stand side by side.
    QTest::newRow("every word must be there")
        << QStringLiteral("save review") << QStringList{"Review files"};
    // "review" is in the title alone and "byte" in the text alone, so a search that wanted all
    // words in one of the two would find nothing.
    QTest::newRow("words from title and text together")
        << QStringLiteral("review byte") << QStringList{"Review files"};
    QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{};
}

void TestHelp::searchFindsWordsInTitlesAndTexts() {
    QFETCH(QString, search);
    QFETCH(QStringList, titles);
    // The opening paragraph holds "save beep review" on purpose. It lies before the first topic
    // and belongs to none, so it must not add a result to any row.
    const QList<HelpTopic> topics = helpTopics(QStringLiteral(
        "<body><h1>Contents</h1><p>save beep review</p>"
        "<h2 id=\"menus\">The menus</h2><p>File holds Save and Exit.</p>"
        "<h2 id=\"saving\">Save and load</h2><p>Your answers are kept.</p>"
        "<h2 id=\"sounds\">Sounds</h2><p>A wrong answer sounds a warning, a right one a "
        "beep.</p>"
        "<h2 id=\"review\">Review files</h2><p>One byte per question; you can save it.</p>"
        "</body>"));
    QStringList got;
    for (const HelpTopic& topic : searchTopics(topics, search))
        got << topic.title;
    QCOMPARE(got, titles);
}

void TestHelp::contentsShowTheDocument() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    QWidget owner;
    // The request goes through winHelp, the entry point a caller uses, and the window is then
    // taken from HelpViewer to inspect what came of it.
    QVERIFY(winHelp(&owner, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    HelpWindow* window = HelpViewer::window();
    QVERIFY(window->isVisible());
    QVERIFY(!window->fileMissing());
    QVERIFY(window->browser()->toPlainText().startsWith(QStringLiteral("Sample Help Contents")));
    QCOMPARE(window->browser()->verticalScrollBar()->value(), 0);
    // Counts the three h2 headings with an id; the h1 is not a topic.
    QCOMPARE(window->topics().size(), 3);
    // A help window is never what keeps the program running.
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
}

void TestHelp::helpFileIsFoundWithoutRegardToCase() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("Velmora.hlp")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    HelpWindow* window = HelpViewer::window();
    QVERIFY(!window->fileMissing());
    // The path must carry the name as it is spelled on disk, "Velmora.hlp", and not the spelling
    // of the request.
    QCOMPARE(window->loadedPath(), dir.filePath(QStringLiteral("Velmora.hlp")));
}

void TestHelp::searchOpensOnTopOfTheContents() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    // The second request must leave the first one's page standing underneath; the last check of
    // this test looks at that.
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro)));
    HelpWindow* window = HelpViewer::window();
    HelpSearchDialog* search = window->searchDialog();
    QVERIFY(search != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(search->isVisible());
    // On top: a dialog of the help window, which stays above it.
    QCOMPARE(search->parentWidget(), window);
    // A parent alone would also fit a widget embedded in the help window; this makes sure the
    // dialog is a window of its own.
    QVERIFY(search->isWindow());
    // Activation comes through the window system's events, after winHelp has returned, so the
    // check is retried while events are processed.
    QTRY_COMPARE(QApplication::activeWindow(), search);
    // With nothing typed yet, the list holds all topics in document order.
    QCOMPARE(search->visibleTitles(),
             (QStringList{QStringLiteral("The menus"), QStringLiteral("The answer buttons"),
                          QStringLiteral("Review files")}));
    QVERIFY(window->browser()->toPlainText().startsWith(QStringLiteral("Sample Help Contents")));
}

void TestHelp::searchFiltersAndJumps() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0);
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro));
    HelpWindow* window = HelpViewer::window();
    HelpSearchDialog* search = window->searchDialog();
    // Typing key by key drives the same signals as a user. Upper case must still find "Review
    // files".
    QTest::keyClicks(search->filterEdit(), QStringLiteral("REVIEW"));
    QCOMPARE(search->visibleTitles(), QStringList{QStringLiteral("Review files")});
    // keyClicks adds to what the field holds, so without clearing it the next text would be
    // "REVIEWzzz".
    search->filterEdit()->clear();
    QTest::keyClicks(search->filterEdit(), QStringLiteral("zzz"));
    QVERIFY(search->visibleTitles().isEmpty());
    // With no match there is no topic to go to, so the button must be disabled.
    QVERIFY(!search->goToButton()->isEnabled());
    search->filterEdit()->clear();
    QTest::keyClicks(search->filterEdit(), QStringLiteral("files"));
    // Return in the filter field goes to the match without a click in the list. "files" leaves one
    // title, so the target is certain: the dialog closes and the browser moves to the anchor
    // "review-files".
    QTest::keyClick(search->filterEdit(), Qt::Key_Return);
    QVERIFY(!search->isVisible());
    QCOMPARE(window->browser()->source().fragment(), QStringLiteral("review-files"));
    // The fragment alone shows which address was asked for; the scroll position shows that the
    // view really moved.
    QVERIFY(window->browser()->verticalScrollBar()->value() > 0);
}

void TestHelp::searchWithoutContentsLoadsThemFirst() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    // This is the first request of the test, so the window itself has to load the document before
    // the dialog can list its topics. The folder is new, so the compared path tells this load from
    // one of an earlier test.
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro)));
    HelpWindow* window = HelpViewer::window();
    QCOMPARE(window->loadedPath(), dir.filePath(QStringLiteral("VELMORA.HLP")));
    QVERIFY(window->searchDialog()->isVisible());
    QCOMPARE(window->searchDialog()->visibleTitles().size(), 3);
}

void TestHelp::howToUseHelpPage() {
    // No document or search folder is prepared here; the page on using help is asked for by
    // itself.
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_HELPONHELP, 0));
    HelpWindow* window = HelpViewer::window();
    QVERIFY(window->isVisible());
    const QString text = window->browser()->toPlainText();
    QVERIFY(text.startsWith(QStringLiteral("How to Use Help")));
    // The words are passed as the failure message, so a failing run names the one that is missing.
    for (const char* word : {"Contents", "Search", "Back"})
        QVERIFY2(text.contains(QLatin1String(word)), word);
}

void TestHelp::backReturnsToThePreviousPage() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0);
    // The second page gives Back somewhere to return to. Help on help must therefore enter the
    // same history as the contents and not replace them.
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_HELPONHELP, 0);
    HelpWindow* window = HelpViewer::window();
    QVERIFY(window->backButton()->isEnabled());
    QTest::mouseClick(window->backButton(), Qt::LeftButton);
    QVERIFY(window->browser()->toPlainText().startsWith(QStringLiteral("Sample Help Contents")));
    // The Contents button returns to the contents from the help on help.
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_HELPONHELP, 0);
    QTest::mouseClick(window->contentsButton(), Qt::LeftButton);
    QVERIFY(window->browser()->toPlainText().startsWith(QStringLiteral("Sample Help Contents")));
}

void TestHelp::missingFileIsReportedInTheWindow() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    HelpViewer::setSearchDir(folder);
    // The folder is empty, yet winHelp answers true: a missing file is told in the window, and the
    // result stays free for requests that are refused.
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    HelpWindow* window = HelpViewer::window();
    QVERIFY(window->isVisible());
    QVERIFY(window->fileMissing());
    const QString text = window->browser()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("VELMORA.HLP")), qPrintable(text));
    // Naming the folder as well as the file tells the user where the document was looked for.
    QVERIFY2(text.contains(folder), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("cannot be found")));
    // The search then has nothing to list, and says so.
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro)));
    QVERIFY(window->searchDialog()->isVisible());
    QVERIFY(window->searchDialog()->visibleTitles().isEmpty());
    // The label is looked up by its object name, so the dialog must keep calling it "NoteLabel"
    // for this check to reach it.
    QVERIFY(
        !window->searchDialog()->findChild<QLabel*>(QStringLiteral("NoteLabel"))->text().isEmpty());
}

void TestHelp::fileThatAppearsLaterIsShown() {
    QTemporaryDir dir;
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0);
    QVERIFY(HelpViewer::window()->fileMissing());
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    // The same request again must look at the disk anew; a failure remembered from the first try
    // would keep the document hidden until the program restarts.
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0);
    QVERIFY(!HelpViewer::window()->fileMissing());
    QVERIFY(HelpViewer::window()->browser()->toPlainText().startsWith(
        QStringLiteral("Sample Help Contents")));
}

// The kind picks what the test puts in place of the document, and the reason is the part of the
// window's message that must appear.
void TestHelp::whatIsNoHelpDocumentIsReportedAtOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << "fifo"
                            << "is not a file";
    QTest::newRow("a link to /dev/zero") << "device"
                                         << "is not a file";
    QTest::newRow("a sparse file of 1 GB") << "huge"
                                           << "is too large to be a help document";
    QTest::newRow("one byte past the bound") << "bound"
                                             << "is too large to be a help document";
}

// Something at the help document's name that is no document: the window
// reports it at once, without waiting on it or reading it.
void TestHelp::whatIsNoHelpDocumentIsReportedAtOnce() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VELMORA.HLP"));
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading normally blocks until a writer opens it, and none ever does
        // here. The kind of file therefore has to be known before a plain open.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    } else if (kind == QLatin1String("device")) {
        // Reading /dev/zero never reaches an end. The name is a link, so it is the target that
        // must be judged, not the link.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // The file begins as a valid document and is then lengthened, so its size is the only
        // ground for refusing it. The huge one is 1 << 30, that is 1073741824 bytes; the other is
        // one byte over maxHelpFileBytes.
        vel::test::writeFile(path, sampleHelp());
        QVERIFY(QFile::resize(path, kind == QLatin1String("huge") ? qint64(1) << 30
                                                                  : maxHelpFileBytes + 1));
    }
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    ::alarm(30); // ends the test program, should the open wait after all
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    ::alarm(0);
    HelpWindow* window = HelpViewer::window();
    // A refused file counts as missing too, so callers have one flag to ask for both cases.
    QVERIFY(window->fileMissing());
    const QString text = window->browser()->toPlainText();
    QVERIFY2(text.contains(reason), qPrintable(text));
    // Topics of a document loaded earlier must not linger after a refusal.
    QVERIFY(window->topics().isEmpty());

    // At the bound itself the document is shown.
    if (kind == QLatin1String("bound")) {
        // Cutting one byte brings the file to exactly maxHelpFileBytes, so the bound is inclusive.
        // The padding behind the closing html tag stays, and the three topics must still be found.
        QVERIFY(QFile::resize(path, maxHelpFileBytes));
        QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
        QVERIFY(!window->fileMissing());
        QCOMPARE(window->topics().size(), 3);
    }
}

// Three refusals, each answered with false: a macro other than the search, a command without a
// macro, and a command number the viewer does not handle. Recording is off here; in recording mode
// a foreign macro is kept.
void TestHelp::unknownRequestsAreRefused() {
    const char other[] = "CloseWindow()";
    QVERIFY(!winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(other)));
    QVERIFY(!winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, 0));
    QVERIFY(!winHelp(nullptr, QStringLiteral("VELMORA.HLP"), 0x0009, 0));
}

void TestHelp::shippedHelpHasTheTopicsTheLearnerNeeds() {
    const QString html = resourceHelp();
    QVERIFY(!html.isEmpty());
    QStringList anchors;
    for (const HelpTopic& topic : helpTopics(html))
        anchors << topic.anchor;
    // The anchors come from helpTopics, so an id on a paragraph or a smaller heading does not
    // satisfy the list. Renaming one of these ids in the document means changing it here as well.
    for (const char* anchor :
         {"starting", "file-menu", "help-menu", "top-buttons", "question-buttons", "answer-buttons",
          "jump-buttons", "colours", "counters", "figures", "review-files", "pool-files", "files",
          "importing"})
        QVERIFY2(anchors.contains(QLatin1String(anchor)), anchor);
    // A set drops repeats, so with 15 topics of which two share an anchor the sizes would be 14
    // and 15. A link to a repeated anchor could reach just one of the two.
    QCOMPARE(QSet<QString>(anchors.begin(), anchors.end()).size(), anchors.size());
    // These are looked for in the raw markup and with regard to case, so a name split by a tag
    // would not be found.
    for (const char* name :
         {"NOVICE.TST", "TECH.TST", "GENERAL.TST", "ADVANCED.TST", "EXTRA.TST", "POOLS", "Bitmaps",
          "review.Nov", ".bmp", "velmora-practice", "practice.Tec", "practice journals"})
        QVERIFY2(html.contains(QLatin1String(name)), name);
    // The review files are not the only files written beside the program.
    QVERIFY(!html.contains(QLatin1String("only files Velmora writes")));
}

void TestHelp::shippedHelpLinksAllLead() {
    const QString html = resourceHelp();
    QSet<QString> ids;
    // Collects the ids of all elements, not just of headings, since a link may lead to any of
    // them. Both patterns expect double quotes, which the shipped document must keep to.
    static const QRegularExpression idPattern(QStringLiteral("\\bid=\"([^\"]+)\""));
    for (auto it = idPattern.globalMatch(html); it.hasNext();)
        ids << it.next().captured(1);
    static const QRegularExpression linkPattern(QStringLiteral("href=\"#([^\"]+)\""));
    int links = 0;
    for (auto it = linkPattern.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        ++links;
        QVERIFY2(ids.contains(target), qPrintable(target));
    }
    // Keeps the loop above from passing merely because it met few links or none.
    QVERIFY(links >= helpTopics(html).size());
    // The contents, before the first topic, lead to every topic.
    const QString contents = html.left(html.indexOf(QLatin1String("<h2")));
    // Here the direction is reversed: the loop above goes from link to target, this one from topic
    // to link, so a new topic without an entry in the contents fails.
    for (const HelpTopic& topic : helpTopics(html))
        QVERIFY2(contents.contains(QStringLiteral("href=\"#%1\"").arg(topic.anchor)),
                 qPrintable(topic.anchor));
}

// The expected topic is given by its anchor, so a heading can be reworded without touching the
// rows. Searches of several words ask for a topic that holds all of them, not for the exact
// phrase.
void TestHelp::shippedHelpSearchFindsWordsOfTheText_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("save") << QStringLiteral("save") << QStringLiteral("review-files");
    QTest::newRow("beep") << QStringLiteral("beep") << QStringLiteral("answer-buttons");
    QTest::newRow("warning sound")
        << QStringLiteral("warning sound") << QStringLiteral("answer-buttons");
    QTest::newRow("gray, as the colours say")
        << QStringLiteral("grey") << QStringLiteral("colours");
    QTest::newRow("a pool file's name")
        << QStringLiteral("TECH.TST") << QStringLiteral("pool-files");
    QTest::newRow("a review file's name")
        << QStringLiteral("review.Nov") << QStringLiteral("files");
    QTest::newRow("the kept review file")
        << QStringLiteral("never reads") << QStringLiteral("files");
    QTest::newRow("the importer") << QStringLiteral("velmora-import")
                                  << QStringLiteral("importing");
    QTest::newRow("PDF") << QStringLiteral("pdf") << QStringLiteral("importing");
    // Both pages say that the window's element numbers are the historical
    // ones.
    QTest::newRow("historical element numbers, the files")
        << QStringLiteral("are the historical ones") << QStringLiteral("files");
    QTest::newRow("historical element numbers, importing")
        << QStringLiteral("the window keeps the historical ones") << QStringLiteral("importing");
    QTest::newRow("the sample moved aside")
        << QStringLiteral("NOVICE.TST.sample") << QStringLiteral("files");
    QTest::newRow("--check") << QStringLiteral("--check") << QStringLiteral("importing");
    QTest::newRow("--strict") << QStringLiteral("--strict") << QStringLiteral("importing");
    QTest::newRow("the licence") << QStringLiteral("General Public License")
                                 << QStringLiteral("files");
    // The anchor "keyboard" is not in the list of shippedHelpHasTheTopicsTheLearnerNeeds; this row
    // and the next are what require that topic.
    QTest::newRow("the focus mark") << QStringLiteral("dotted") << QStringLiteral("keyboard");
    QTest::newRow("Alt+F4") << QStringLiteral("Alt+F4") << QStringLiteral("keyboard");
}

void TestHelp::shippedHelpSearchFindsWordsOfTheText() {
    QFETCH(QString, search);
    QFETCH(QString, anchor);
    QTemporaryDir dir;
    // The shipped document is copied to a folder of its own, so the search runs through the
    // viewer's real loading and not through resourceHelp.
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_RESOURCE_DIR "/VELMORA.HLP"),
                        dir.filePath(QStringLiteral("VELMORA.HLP"))));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro)));
    HelpWindow* window = HelpViewer::window();
    QString title;
    // The dialog shows titles and the rows name anchors, so the anchor is translated first. An
    // empty title means the topic is not in the document.
    for (const HelpTopic& topic : window->topics())
        if (topic.anchor == anchor)
            title = topic.title;
    QVERIFY2(!title.isEmpty(), qPrintable(anchor));
    HelpSearchDialog* dialog = window->searchDialog();
    // The text is typed into whatever the field holds, so each row counts on the dialog opening
    // with no filter text in the way.
    QTest::keyClicks(dialog->filterEdit(), search);
    // Other topics may match too, so the title has to be among the results and not the only one.
    // On failure the message lists what was found.
    QVERIFY2(dialog->visibleTitles().contains(title),
             qPrintable(dialog->visibleTitles().join(QStringLiteral(" | "))));
}

// Makes the application object the widgets need and then runs the slots. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestHelp)
#include "tst_platform_help.moc"
