#pragma once
// The help viewer: one call with a command number and a datum, as the
// Windows help viewer takes them. The help document is an HTML file looked
// for, by its bare name and without regard to case, in the program's folder.

#include <QList>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QLineEdit;
class QListWidget;
class QLabel;

namespace vel {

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
    class HelpSearchDialog* searchDialog() const { return m_search; }
    QString loadedPath() const { return m_path; }
    bool fileMissing() const { return m_missing; }

private:
    QTextBrowser* m_browser;
    class HelpSearchDialog* m_search = nullptr;
    QString m_path;
    bool m_missing = false;
};

} // namespace vel
