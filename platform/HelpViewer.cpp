// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HelpViewer.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "platform/Controls.h"
#include "platform/Look.h"

#include <cstring>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vel {

namespace {

// Shows an HTML help document in one shared window and searches its topics. winHelp() turns a
// command number and a datum into calls on that window, or merely records them in test mode.
// HelpWindow::showContents() reads the document once; its text feeds both the browser, through
// HelpBrowser::loadResource(), and helpTopics(), whose list goes on to the search dialog. A topic
// chosen there comes back as an anchor, which showTopic() turns into a URL fragment. The variables
// here hold the state behind the static HelpViewer calls.
QString g_helpFile;
bool g_testMode = false;
// Grows with each winHelp() call in test mode until HelpViewer::clear() empties it; switching the
// mode leaves it as it is.
QList<HelpViewer::Request> g_requests;
// Empty means that no folder was set, and searchDir() then falls back to the executable's folder.
QString g_searchDir;
// Turns null by itself when the window is deleted, so HelpViewer::window() makes a new one instead
// of handing out a dead pointer.
QPointer<HelpWindow> g_window;

// The pages the help window makes itself.
const QUrl howToUseUrl(QStringLiteral("help:howto"));
const QUrl missingUrl(QStringLiteral("help:missing"));

// The longest macro text taken from a HELP_COMMAND datum.
constexpr std::size_t maxMacroLength = 1024;

// The datum is an address in this process, so the caller must keep the text alive during the call.
// Zero gives an empty macro, which winHelp() refuses outside test mode.
QString macroText(quintptr data) {
    if (data == 0)
        return {};
    const char* text = reinterpret_cast<const char*>(data);
    // The scan stops at the terminator or after 1024 bytes, whichever comes first; a longer macro
    // is cut there.
    return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, maxMacroLength)));
}

// Tags go before the entities are decoded, so that an escaped "&lt;b&gt;" comes out as the text
// "<b>" and is not stripped as markup. Entities not named here stay as written.
QString plainOf(const QString& html) {
    QString text = html;
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // This has to come last: "&amp;lt;" must end as "&lt;", but with the ampersand decoded first
    // it would go on to become "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.simplified();
}

// The text of a stretch of the document as a reader sees it: a block's
// start or end parts words as a blank does, inline markup does not.
QString textOf(const QString& html) {
    static const QRegularExpression blockTag(
        QStringLiteral(
            R"(<\s*/?\s*(?:p|li|ul|ol|dl|dt|dd|h[1-6]|br|hr|div|pre|table|tr|td|th)\b[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    // "<li>Open</li><li>Save</li>" ends as "Open Save" instead of "OpenSave", while "<b>S</b>ave"
    // still becomes "Save" in plainOf().
    text.replace(blockTag, QStringLiteral(" "));
    return plainOf(text);
}

// The help browser: loads files as HTML whatever their extension, and makes
// the built-in pages itself.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {}
    // Must be set before missingUrl is loaded, since the load asks loadResource() for it.
    QString missingHtml;
    // The help document as it was read when its contents were asked for.
    QUrl documentUrl;
    QString documentHtml;

    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == QLatin1String("help")) {
            // The path of "help:howto" is "howto"; a help: URL with another path gets the
            // missing-file page.
            if (name.path() == howToUseUrl.path())
                return howToUseHelpHtml();
            return missingHtml;
        }
        // The fragment is dropped for the comparison, so a jump to an anchor in the document still
        // finds the text in memory and the file is not read again.
        if (!documentUrl.isEmpty() && name.adjusted(QUrl::RemoveFragment) == documentUrl)
            return documentHtml;
        // Any other file the document names (a picture) is read with the
        // same care as the document itself, and is left out when it cannot be.
        if (name.isLocalFile()) {
            QByteArray bytes;
            if (!fileio::readRegularFile(name.toLocalFile(), maxHelpFileBytes, bytes).ok())
                return QVariant();
            return bytes;
        }
        return QTextBrowser::loadResource(type, name);
    }
};

} // namespace

// Only stored here: winHelp() works with the name its caller passes and does not look at this one.
void setHelpFile(const QString& name) {
    g_helpFile = name;
}

QString helpFile() {
    return g_helpFile;
}

// Works in two passes, because a topic's text ends where the next heading starts. Text before the
// first heading with an id belongs to no topic, and a heading without an id counts as text of the
// topic before it.
QList<HelpTopic> helpTopics(const QString& html) {
    // The lazy group ends a title at the first closing tag, and the dot matches line breaks, so a
    // heading may run over several lines. The id has to be quoted.
    static const QRegularExpression heading(
        QStringLiteral(R"(<h2\b[^>]*?\bid\s*=\s*["']([^"']+)["'][^>]*>(.*?)</h2\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bodyEnd(QStringLiteral(R"(</body\s*>)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<HelpTopic> topics;
    // These two lists grow together with the topics, so index k means the same heading in all
    // three.
    QList<qsizetype> textStarts;
    QList<qsizetype> headingStarts;
    for (auto it = heading.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        topics.append({match.captured(1), plainOf(match.captured(2)), QString()});
        headingStarts.append(match.capturedStart(0));
        textStarts.append(match.capturedEnd(0));
    }
    // Each topic's text runs to the next topic's heading; the last one's to
    // the end of the body.
    qsizetype end = html.size();
    if (!textStarts.isEmpty()) {
        // Looked for only after the last heading; without a closing body tag the last topic runs
        // to the end of the file.
        const QRegularExpressionMatch close = bodyEnd.match(html, textStarts.last());
        if (close.hasMatch())
            end = close.capturedStart(0);
    }
    for (qsizetype k = 0; k < topics.size(); ++k) {
        const qsizetype from = textStarts[k];
        // With headings at 100 to 130 and 400 to 425, topic 0 gets the 270 characters from 130 on,
        // and topic 1 starts at 425.
        const qsizetype to = k + 1 < topics.size() ? headingStarts[k + 1] : end;
        topics[k].text = textOf(html.mid(from, to - from));
    }
    return topics;
}

// The words may be spread over both places: "saving disk" matches a topic titled "Saving" with
// "disk" in its text. Without words the loop is skipped and the result is true.
bool topicMatches(const HelpTopic& topic, const QString& search) {
    const QStringList words = search.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (!topic.title.contains(word, Qt::CaseInsensitive) &&
            !topic.text.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QList<HelpTopic> searchTopics(const QList<HelpTopic>& topics, const QString& search) {
    // Turns tabs and line breaks into blanks, the only separator topicMatches() splits on.
    const QString words = search.simplified();
    QList<HelpTopic> inTitle;
    QList<HelpTopic> inText;
    for (const HelpTopic& topic : topics) {
        if (!topicMatches(topic, words))
            continue;
        // A copy with an empty text tests the title alone. For "open file", the title "Open a
        // File" goes into the first group, while "Open" with "file" in its text goes into the
        // second. An empty search puts each topic into the first group, so document order is kept.
        if (topicMatches(HelpTopic{topic.anchor, topic.title, QString()}, words))
            inTitle.append(topic);
        else
            inText.append(topic);
    }
    return inTitle + inText;
}

// The values go in with a single arg() call, so a "%2" inside a file name is not taken for a place
// to fill. They are escaped because the result is loaded as HTML.
QString missingHelpText(const QString& fileName, const QString& folder, const QString& reason) {
    return QStringLiteral("<html><body><h1>Help is not available</h1>"
                          "<p>The help file <b>%1</b> %2 in the folder <b>%3</b>.</p>"
                          "<p>Put the file %1 into that folder and choose Contents "
                          "again.</p>"
                          "<p>Velmora itself goes on working without it.</p></body></html>")
        .arg(fileName.toHtmlEscaped(), reason.toHtmlEscaped(), folder.toHtmlEscaped());
}

QString howToUseHelpHtml() {
    return QStringLiteral(
        "<html><body>"
        "<h1>How to Use Help</h1>"
        "<p>The help window shows Velmora's help document. It opens at its contents, a list "
        "of the topics; click a topic's name to read it.</p>"
        "<h2 id=\"buttons\">The buttons of the help window</h2>"
        "<ul>"
        "<li><b>Contents</b> goes back to the list of topics at the start of the help.</li>"
        "<li><b>Search</b> opens the search: type a word, or a few, into the line at the top "
        "and the list below shows the topics that contain them, in their titles or their "
        "text; topics whose titles hold the words come first. Select a topic and click "
        "<b>Go To</b>, press Enter, or double-click it, and the help window shows that "
        "topic.</li>"
        "<li><b>Back</b> returns to the page or topic you read before.</li>"
        "</ul>"
        "<h2 id=\"reading\">Reading and moving</h2>"
        "<p>Underlined words are links: click one to go to the topic it names. Scroll with "
        "the scroll bar, the mouse wheel, or the Page Up and Page Down keys.</p>"
        "<h2 id=\"reaching\">Reaching the help from Velmora</h2>"
        "<p>In Velmora's Help menu, <b>Contents</b> opens this window at the contents, "
        "<b>Search for Help On...</b> opens it with the search, and <b>How to Use Help</b> "
        "shows this page. The help window can stay open beside Velmora while you practise; "
        "close it with its title bar's close button.</p>"
        "</body></html>");
}

// Resolves the file, has the window load what the command asks for, then brings the window
// forward. An unknown command or macro returns false before the window is created or changed.
bool winHelp(QWidget* owner, const QString& file, unsigned command, quintptr data) {
    const QString macro = command == HELP_COMMAND ? macroText(data) : QString();
    // Recorded before any check, so test mode also answers true to commands the switch below
    // refuses.
    if (g_testMode) {
        g_requests.append({file, command, macro});
        return true;
    }
    QString path;
    // The delimiter stays with the folder: found at index 3, it gives left(4) as the folder and
    // mid(4) as the name. A bare name is looked for in searchDir().
    const int slash = file.lastIndexOf(pathDelim);
    if (slash >= 0)
        path = matchCase(file.left(slash + 1), file.mid(slash + 1));
    else
        path = matchCase(HelpViewer::searchDir(), file);

    HelpWindow* window = nullptr;
    switch (command) {
    case HELP_CONTENTS:
        window = HelpViewer::window();
        window->showContents(path);
        break;
    case HELP_HELPONHELP:
        window = HelpViewer::window();
        window->showHelpOnHelp();
        break;
    case HELP_COMMAND:
        // Outer blanks and letter case do not count, so " search() " is taken as well.
        if (macro.trimmed().compare(QLatin1String("Search()"), Qt::CaseInsensitive) != 0)
            return false;
        window = HelpViewer::window();
        // Loads only when the path differs, so that opening the search leaves the reader's present
        // page in place.
        if (window->loadedPath() != path)
            window->showContents(path);
        break;
    default:
        return false;
    }
    // Only a hidden window is placed; one already open stays where the user moved it.
    if (!window->isVisible()) {
        QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
        window->show();
        centreOnScreen(window, screen);
    }
    window->raise();
    window->activateWindow();
    // Comes after the window is raised, which could otherwise cover the dialog.
    if (command == HELP_COMMAND)
        window->openSearch();
    return true;
}

void HelpViewer::setTestMode(bool on) {
    g_testMode = on;
}

// Refers to the live list, so later requests and clear() show through it.
const QList<HelpViewer::Request>& HelpViewer::requests() {
    return g_requests;
}

void HelpViewer::clear() {
    g_requests.clear();
}

void HelpViewer::setSearchDir(const QString& dir) {
    g_searchDir = dir;
}

QString HelpViewer::searchDir() {
    if (!g_searchDir.isEmpty())
        return g_searchDir;
    return extractFilePath(exeName());
}

HelpWindow* HelpViewer::window() {
    if (g_window.isNull()) {
        g_window = new HelpWindow;
        // The window has no parent to delete it, so the application's quitting does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_window.data(),
                         &QObject::deleteLater);
    }
    return g_window.data();
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Velmora Help"));
    // The help window never keeps the program running on its own.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(620, 520);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_contentsButton = new PushButton(QStringLiteral("&Contents"), this);
    m_contentsButton->setObjectName(QStringLiteral("ContentsButton"));
    auto* searchButton = new PushButton(QStringLiteral("&Search"), this);
    searchButton->setObjectName(QStringLiteral("SearchButton"));
    m_backButton = new PushButton(QStringLiteral("&Back"), this);
    m_backButton->setObjectName(QStringLiteral("BackButton"));
    // There is no history yet; the backwardAvailable signal connected below switches the button
    // from here on.
    m_backButton->setEnabled(false);
    row->addWidget(m_contentsButton);
    row->addWidget(searchButton);
    row->addWidget(m_backButton);
    row->addStretch(1);
    layout->addLayout(row);

    // showContents() casts m_browser back to HelpBrowser without a check, so the object made here
    // must stay of that type.
    auto* browser = new HelpBrowser(this);
    m_browser = browser;
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(false);
    layout->addWidget(m_browser, 1);

    // The path is read at the click, so the button reloads the file last asked for, also after a
    // failed attempt.
    connect(m_contentsButton, &QPushButton::clicked, this, [this] { showContents(m_path); });
    connect(searchButton, &QPushButton::clicked, this, &HelpWindow::openSearch);
    connect(m_backButton, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_backButton, &QWidget::setEnabled);
}

void HelpWindow::showContents(const QString& path) {
    // Kept even when the read fails, so that Contents can try the same path again.
    m_path = path;
    auto* browser = static_cast<HelpBrowser*>(m_browser);
    const QFileInfo info(path);
    // The document is read once, without blocking and only as far as the
    // bound, and shown from what was read.
    QByteArray bytes;
    // Stays empty on success; the branch below relies on that to tell the two outcomes apart.
    QString reason;
    if (path.isEmpty() || !info.exists()) {
        reason = QStringLiteral("cannot be found");
    } else {
        const fileio::ReadResult read = fileio::readRegularFile(path, maxHelpFileBytes, bytes);
        switch (read.failure) {
        case fileio::ReadFailure::None:
            break;
        case fileio::ReadFailure::NotRegular:
            reason = QStringLiteral("is not a file");
            break;
        case fileio::ReadFailure::TooLarge:
            reason = QStringLiteral("is too large to be a help document");
            break;
        case fileio::ReadFailure::CannotOpen:
        case fileio::ReadFailure::ReadFailed:
            reason = QStringLiteral("cannot be read (%1)").arg(qt_error_string(read.error));
            break;
        }
    }
    if (!reason.isEmpty()) {
        m_missing = true;
        // The topics and text of an earlier document go too, or the search would offer anchors
        // that cannot be shown.
        m_topics.clear();
        browser->documentUrl.clear();
        browser->documentHtml.clear();
        browser->missingHtml =
            missingHelpText(extractFileName(path), extractFilePath(path), reason);
        // A fresh load each time, so that the text follows the latest request
        // (the browser does not load the page it shows again by itself).
        if (browser->source() == missingUrl)
            browser->reload();
        else
            browser->setSource(missingUrl, QTextDocument::HtmlResource);
    } else {
        m_missing = false;
        browser->documentHtml = QString::fromUtf8(bytes);
        // Taken from the same text the browser shows, so the anchors fit the page even if the file
        // changes on disk.
        m_topics = helpTopics(browser->documentHtml);
        // Set before the load below, which asks loadResource() for this URL. Like the one in
        // showTopic() it is built from the absolute path, so the two compare equal.
        browser->documentUrl = QUrl::fromLocalFile(info.absoluteFilePath());
        // Shown from the bytes just read, also where it was shown before.
        if (browser->source() == browser->documentUrl)
            browser->reload();
        else
            browser->setSource(browser->documentUrl, QTextDocument::HtmlResource);
    }
    // A search dialog that is still open must list the topics of the new document.
    if (m_search != nullptr)
        m_search->setTopics(m_topics);
}

// Leaves m_path and m_topics alone, so Contents and the search still refer to the document.
void HelpWindow::showHelpOnHelp() {
    m_browser->setSource(howToUseUrl, QTextDocument::HtmlResource);
}

void HelpWindow::showTopic(const QString& anchor) {
    // The path is empty when only the how-to page has been asked for so far.
    if (m_missing || m_path.isEmpty())
        return;
    QUrl url = QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath());
    // With a fragment, setSource() loads the document if another page is on display and then
    // scrolls to the anchor.
    url.setFragment(anchor);
    m_browser->setSource(url, QTextDocument::HtmlResource);
}

void HelpWindow::openSearch() {
    // Made and connected once; connecting on each call would run showTopic() several times for one
    // choice.
    if (m_search == nullptr) {
        m_search = new HelpSearchDialog(this);
        connect(m_search, &HelpSearchDialog::topicChosen, this, &HelpWindow::showTopic);
    }
    // This refills the list under the old filter, and clear() then filters again through
    // textChanged. If the line is already empty no signal comes, and the list is right from this
    // call.
    m_search->setTopics(m_topics);
    m_search->filterEdit()->clear();
    m_search->show();
    m_search->raise();
    m_search->activateWindow();
    m_search->filterEdit()->setFocus();
}

HelpSearchDialog::HelpSearchDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpSearchDialog"));
    setWindowTitle(QStringLiteral("Search"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("&Type a word from the topic you want:"), this);
    layout->addWidget(prompt);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("FilterEdit"));
    // Lets the "&T" access key of the label move the focus to the line edit.
    prompt->setBuddy(m_filter);
    layout->addWidget(m_filter);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("TopicList"));
    layout->addWidget(m_list, 1);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("NoteLabel"));
    // The note repeats what the user typed, so a "<b>" in it has to appear as it stands.
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_goTo = new PushButton(QStringLiteral("&Go To"), this);
    m_goTo->setObjectName(QStringLiteral("GoToButton"));
    m_goTo->setDefault(true);
    auto* close = new PushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    row->addWidget(m_goTo);
    row->addWidget(close);
    layout->addLayout(row);
    resize(360, 360);

    connect(m_filter, &QLineEdit::textChanged, this, &HelpSearchDialog::applyFilter);
    connect(m_filter, &QLineEdit::returnPressed, this, &HelpSearchDialog::chooseCurrent);
    connect(m_list, &QListWidget::itemActivated, this, &HelpSearchDialog::chooseCurrent);
    connect(m_goTo, &QPushButton::clicked, this, &HelpSearchDialog::chooseCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void HelpSearchDialog::setTopics(const QList<HelpTopic>& topics) {
    m_topics = topics;
    applyFilter();
}

// Rebuilds the whole list on each change of the text or the topics, so rows, button and note
// agree.
void HelpSearchDialog::applyFilter() {
    const QString filter = m_filter->text().simplified();
    m_list->clear();
    for (const HelpTopic& topic : searchTopics(m_topics, filter)) {
        // Passing the list as parent appends the item and gives the list ownership; clear() above
        // deletes it.
        auto* item = new QListWidgetItem(topic.title, m_list);
        // The anchor travels with the row, since two topics may share a title.
        item->setData(Qt::UserRole, topic.anchor);
    }
    // The first row is a title match if there is one, so Enter can take it at once.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_goTo->setEnabled(m_list->count() > 0);
    // Tested first, since a document without topics also leaves the list empty and would read as a
    // failed search.
    if (m_topics.isEmpty())
        m_note->setText(QStringLiteral("The help file has no topics to search."));
    else if (m_list->count() == 0)
        m_note->setText(QStringLiteral("No topic contains \"%1\".").arg(filter));
    else
        m_note->clear();
}

QStringList HelpSearchDialog::visibleTitles() const {
    QStringList titles;
    for (int i = 0; i < m_list->count(); ++i)
        titles.append(m_list->item(i)->text());
    return titles;
}

// Enter, activating a row and Go To all end here; an empty list has no current item and leaves the
// dialog open.
void HelpSearchDialog::chooseCurrent() {
    const QListWidgetItem* item = m_list->currentItem();
    if (item == nullptr)
        return;
    // Copied out first: a slot that refills the list would delete the item.
    const QString anchor = item->data(Qt::UserRole).toString();
    accept();
    emit topicChosen(anchor);
}

} // namespace vel
