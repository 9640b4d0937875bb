// The help viewer: the recording seam the window tests use, the topic
// list, the real help window with its contents, search and page on using
// help, a missing help file, and the help document the program ships.

#include "platform/FileNames.h"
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

using namespace vel;

namespace {

const char searchMacro[] = "Search()";

quintptr datum(const char* text) {
    return reinterpret_cast<quintptr>(text);
}

// A small help document with three topics and enough text to scroll.
QByteArray sampleHelp() {
    QByteArray filler;
    for (int i = 0; i < 80; ++i)
        filler += "<p>Filler paragraph to make the document scroll.</p>\n";
    return "<html><head><meta charset=\"utf-8\"><title>Sample Help</title></head><body>\n"
           "<h1>Sample Help Contents</h1>\n"
           "<ul><li><a href=\"#menus\">Menus</a></li></ul>\n"
           "<h2 id=\"menus\">The menus</h2>\n" +
           filler + "<h2 id=\"buttons\">The <b>answer</b> buttons</h2>\n" + filler +
           "<h2 id=\"review-files\">Review files</h2>\n" + filler + "</body></html>\n";
}

QString resourceHelp() {
    QFile file(QStringLiteral(VELMORA_RESOURCE_DIR "/VELMORA.HLP"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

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

    void contentsShowTheDocument();
    void helpFileIsFoundWithoutRegardToCase();
    void searchOpensOnTopOfTheContents();
    void searchFiltersAndJumps();
    void searchWithoutContentsLoadsThemFirst();
    void howToUseHelpPage();
    void backReturnsToThePreviousPage();
    void missingFileIsReportedInTheWindow();
    void fileThatAppearsLaterIsShown();
    void unknownRequestsAreRefused();

    void shippedHelpHasTheTopicsTheLearnerNeeds();
    void shippedHelpLinksAllLead();
};

void TestHelp::init() {
    HelpViewer::setTestMode(false);
    HelpViewer::clear();
    HelpViewer::setSearchDir(QString());
}

void TestHelp::cleanup() {
    if (HelpWindow* window = HelpViewer::window()) {
        if (window->searchDialog() != nullptr)
            window->searchDialog()->hide();
        window->hide();
    }
    HelpViewer::setTestMode(false);
    HelpViewer::setSearchDir(QString());
}

void TestHelp::recordsRequestsInOrder() {
    HelpViewer::setTestMode(true);
    QWidget owner;
    QVERIFY(winHelp(&owner, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    QVERIFY(winHelp(&owner, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro)));
    QVERIFY(winHelp(&owner, QStringLiteral("VELMORA.HLP"), HELP_HELPONHELP, 0));
    const QList<HelpViewer::Request>& requests = HelpViewer::requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].command, HELP_CONTENTS);
    QCOMPARE(requests[1].command, 0x0102u);
    QCOMPARE(requests[2].command, HELP_HELPONHELP);
    for (const HelpViewer::Request& request : requests)
        QCOMPARE(request.file, QStringLiteral("VELMORA.HLP"));
    QCOMPARE(requests[0].macro, QString());
    QCOMPARE(requests[1].macro, QStringLiteral("Search()"));
    // Nothing is shown in recording mode.
    QVERIFY(!HelpViewer::window()->isVisible());
    HelpViewer::clear();
    QVERIFY(HelpViewer::requests().isEmpty());
}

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
    QCOMPARE(HelpViewer::searchDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    HelpViewer::setSearchDir(QStringLiteral("/elsewhere/"));
    QCOMPARE(HelpViewer::searchDir(), QStringLiteral("/elsewhere/"));
}

void TestHelp::topicsAreTheNamedSecondLevelHeadings_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("anchors");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("plain") << QStringLiteral(
                                  "<h2 id=\"a\">Alpha</h2><p>x</p><h2 id=\"b\">Beta</h2>")
                           << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                           << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    QTest::newRow("markup and entities in the title")
        << QStringLiteral("<H2 class=\"t\" id='x-1'>The <b>A</b> &amp; B\n buttons</H2>")
        << QStringList{QStringLiteral("x-1")} << QStringList{QStringLiteral("The A & B buttons")};
    QTest::newRow("other headings and unnamed h2 are no topics")
        << QStringLiteral("<h1 id=\"top\">Top</h1><h2>No id</h2><h3 id=\"c\">Small</h3>"
                          "<h2 id=\"d\">Dee</h2>")
        << QStringList{QStringLiteral("d")} << QStringList{QStringLiteral("Dee")};
    QTest::newRow("no topics") << QStringLiteral("<p>nothing</p>") << QStringList{}
                               << QStringList{};
    QTest::newRow("unclosed heading")
        << QStringLiteral("<h2 id=\"e\">Broken") << QStringList{} << QStringList{};
}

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

void TestHelp::contentsShowTheDocument() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    QWidget owner;
    QVERIFY(winHelp(&owner, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    HelpWindow* window = HelpViewer::window();
    QVERIFY(window->isVisible());
    QVERIFY(!window->fileMissing());
    QVERIFY(window->browser()->toPlainText().startsWith(QStringLiteral("Sample Help Contents")));
    QCOMPARE(window->browser()->verticalScrollBar()->value(), 0);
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
    QCOMPARE(window->loadedPath(), dir.filePath(QStringLiteral("Velmora.hlp")));
}

void TestHelp::searchOpensOnTopOfTheContents() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro)));
    HelpWindow* window = HelpViewer::window();
    HelpSearchDialog* search = window->searchDialog();
    QVERIFY(search != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(search->isVisible());
    // On top: a dialog of the help window, which stays above it.
    QCOMPARE(search->parentWidget(), window);
    QVERIFY(search->isWindow());
    QTRY_COMPARE(QApplication::activeWindow(), search);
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
    QTest::keyClicks(search->filterEdit(), QStringLiteral("REVIEW"));
    QCOMPARE(search->visibleTitles(), QStringList{QStringLiteral("Review files")});
    search->filterEdit()->clear();
    QTest::keyClicks(search->filterEdit(), QStringLiteral("zzz"));
    QVERIFY(search->visibleTitles().isEmpty());
    QVERIFY(!search->goToButton()->isEnabled());
    search->filterEdit()->clear();
    QTest::keyClicks(search->filterEdit(), QStringLiteral("files"));
    QTest::keyClick(search->filterEdit(), Qt::Key_Return);
    QVERIFY(!search->isVisible());
    QCOMPARE(window->browser()->source().fragment(), QStringLiteral("review-files"));
    QVERIFY(window->browser()->verticalScrollBar()->value() > 0);
}

void TestHelp::searchWithoutContentsLoadsThemFirst() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro)));
    HelpWindow* window = HelpViewer::window();
    QCOMPARE(window->loadedPath(), dir.filePath(QStringLiteral("VELMORA.HLP")));
    QVERIFY(window->searchDialog()->isVisible());
    QCOMPARE(window->searchDialog()->visibleTitles().size(), 3);
}

void TestHelp::howToUseHelpPage() {
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_HELPONHELP, 0));
    HelpWindow* window = HelpViewer::window();
    QVERIFY(window->isVisible());
    const QString text = window->browser()->toPlainText();
    QVERIFY(text.startsWith(QStringLiteral("How to Use Help")));
    for (const char* word : {"Contents", "Search", "Back"})
        QVERIFY2(text.contains(QLatin1String(word)), word);
}

void TestHelp::backReturnsToThePreviousPage() {
    QTemporaryDir dir;
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0);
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
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0));
    HelpWindow* window = HelpViewer::window();
    QVERIFY(window->isVisible());
    QVERIFY(window->fileMissing());
    const QString text = window->browser()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("VELMORA.HLP")), qPrintable(text));
    QVERIFY2(text.contains(folder), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("cannot be found")));
    // The search then has nothing to list, and says so.
    QVERIFY(winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_COMMAND, datum(searchMacro)));
    QVERIFY(window->searchDialog()->isVisible());
    QVERIFY(window->searchDialog()->visibleTitles().isEmpty());
    QVERIFY(
        !window->searchDialog()->findChild<QLabel*>(QStringLiteral("NoteLabel"))->text().isEmpty());
}

void TestHelp::fileThatAppearsLaterIsShown() {
    QTemporaryDir dir;
    HelpViewer::setSearchDir(dir.path() + QLatin1Char('/'));
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0);
    QVERIFY(HelpViewer::window()->fileMissing());
    QVERIFY(vel::test::writeFile(dir.filePath(QStringLiteral("VELMORA.HLP")), sampleHelp()));
    winHelp(nullptr, QStringLiteral("VELMORA.HLP"), HELP_CONTENTS, 0);
    QVERIFY(!HelpViewer::window()->fileMissing());
    QVERIFY(HelpViewer::window()->browser()->toPlainText().startsWith(
        QStringLiteral("Sample Help Contents")));
}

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
    for (const char* anchor :
         {"starting", "file-menu", "help-menu", "top-buttons", "question-buttons", "answer-buttons",
          "jump-buttons", "colours", "counters", "figures", "review-files", "pool-files"})
        QVERIFY2(anchors.contains(QLatin1String(anchor)), anchor);
    QCOMPARE(QSet<QString>(anchors.begin(), anchors.end()).size(), anchors.size());
    for (const char* name : {"NOVICE.TST", "TECH.TST", "GENERAL.TST", "ADVANCED.TST", "EXTRA.TST",
                             "POOLS", "Bitmaps", "review.Nov", ".bmp"})
        QVERIFY2(html.contains(QLatin1String(name)), name);
}

void TestHelp::shippedHelpLinksAllLead() {
    const QString html = resourceHelp();
    QSet<QString> ids;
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
    QVERIFY(links >= helpTopics(html).size());
}

QTEST_MAIN(TestHelp)
#include "tst_platform_help.moc"
