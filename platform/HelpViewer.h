// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help viewer: one call with a command number and a datum, as the
// Windows help viewer takes them. The help document is an HTML file looked
// for, by its bare name and without regard to case, in the program's folder.

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QLineEdit;
class QListWidget;
class QLabel;
class QPushButton;

namespace vel {

// The largest help document read; a larger file is refused from its size.
constexpr qint64 maxHelpFileBytes = 4 * 1024 * 1024;

constexpr unsigned HELP_CONTENTS = 3;
constexpr unsigned HELP_HELPONHELP = 4;
constexpr unsigned HELP_COMMAND = 0x0102;

// The help file set at start-up ("VELMORA.HLP"), a bare name.
void setHelpFile(const QString& name);
QString helpFile();

// Asks the help viewer to carry out a command. For HELP_COMMAND the datum is
// the address of a zero-terminated macro text; "Search()" opens the search
// over the help's topics. The result says whether the request was taken.
bool winHelp(QWidget* owner, const QString& file, unsigned command, quintptr data);

// A topic of the help document: a second-level heading, its anchor, and the
// plain text of what stands under it up to the next topic.
struct HelpTopic {
    QString anchor;
    QString title;
    QString text;
    bool operator==(const HelpTopic&) const = default;
};

// The topics of a help document in document order: every <h2> that carries
// an id; the title is the heading's text without its markup, the text that
// of the document from the heading to the next topic's heading (or the end
// of the body), without markup and with runs of blanks made one.
QList<HelpTopic> helpTopics(const QString& html);

// Whether a topic holds every word of the search text, in its title or its
// text, without regard to case; a word matches inside a longer one ("save"
// finds "saved"). An empty search text matches every topic.
bool topicMatches(const HelpTopic& topic, const QString& search);

// The topics the search lists for a search text: those that match, the ones
// whose title holds every word first, each group in document order.
QList<HelpTopic> searchTopics(const QList<HelpTopic>& topics, const QString& search);

// The text the help window shows when the help file cannot be used.
QString missingHelpText(const QString& fileName, const QString& folder, const QString& reason);

// The page on how to use the help window.
QString howToUseHelpHtml();

class HelpViewer {
public:
    struct Request {
        QString file;
        unsigned command;
        QString macro; // the datum's text for HELP_COMMAND, empty otherwise
    };
    // Recording mode for tests: requests are recorded and nothing is shown.
    static void setTestMode(bool on);
    static const QList<Request>& requests();
    static void clear();
    // The folder searched for help files; the executable's folder by default.
    static void setSearchDir(const QString& dir);
    static QString searchDir();
    // The one help window, created on first use.
    static class HelpWindow* window();
};

// The help window: the help document with its contents, a page on using
// help, and a search over the topics that opens on top of it.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows the contents of the given help file; a missing or unreadable file
    // is reported inside the window itself.
    void showContents(const QString& path);
    void showHelpOnHelp();
    void openSearch();

    QTextBrowser* browser() const { return m_browser; }
    QPushButton* contentsButton() const { return m_contentsButton; }
    QPushButton* backButton() const { return m_backButton; }
    // The topics of the document shown, empty while the file is missing.
    const QList<HelpTopic>& topics() const { return m_topics; }
    // Scrolls the document to a topic's heading.
    void showTopic(const QString& anchor);
    class HelpSearchDialog* searchDialog() const {
        return m_search;
    }
    QString loadedPath() const { return m_path; }
    bool fileMissing() const { return m_missing; }

private:
    QTextBrowser* m_browser;
    QPushButton* m_contentsButton;
    QPushButton* m_backButton;
    QList<HelpTopic> m_topics;
    class HelpSearchDialog* m_search = nullptr;
    QString m_path;
    bool m_missing = false;
};

// The search over the help's topics: a line edit that filters the list of
// topics by the words of their titles and texts; choosing one jumps to it in
// the help window.
class HelpSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit HelpSearchDialog(QWidget* parent = nullptr);
    void setTopics(const QList<HelpTopic>& topics);
    QLineEdit* filterEdit() const { return m_filter; }
    QPushButton* goToButton() const { return m_goTo; }
    // The titles listed under the current filter.
    QStringList visibleTitles() const;
    // Chooses the selected topic, as Go To does.
    void chooseCurrent();

signals:
    void topicChosen(const QString& anchor);

private:
    void applyFilter();
    QLineEdit* m_filter;
    QListWidget* m_list;
    QPushButton* m_goTo;
    QLabel* m_note;
    QList<HelpTopic> m_topics;
};

} // namespace vel
