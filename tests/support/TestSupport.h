// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window tests share: a program folder of their own in a fresh
// temporary directory, pool files written into it, and a main window whose
// executable lies in that folder, with message boxes, sounds and help
// requests recorded instead of shown.

#include "app/MainForm.h"
#include "app/PicForm.h"
#include "format/PoolFile.h"
#include "platform/MessageBox.h"

#include <csignal>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace vel {

// The lines of a pool file's bytes as separate byte strings, as the reader
// splits them, and the whole-file check of such lines: for tests and fuzz
// targets that build or compare lines one by one.
QList<QByteArray> splitPoolText(QByteArrayView bytes);
std::optional<PoolProblem> checkPool(const QList<QByteArray>& lines);

// A list of lines from separate byte strings, joined into one text, and
// back.
StringList stringListOf(const QList<QByteArray>& lines);
QList<QByteArray> linesOf(const StringList& list);

} // namespace vel

namespace vel::test {

// A file size limit, with the signal it raises ignored, so that a write
// beyond it fails with EFBIG as the kernel reports it. The limit is lifted
// before the signal's handler comes back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_ok = m_oldHandler != SIG_ERR && setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    void (*m_oldHandler)(int);
    rlimit m_saved{};
    bool m_ok = false;
};

// Puts every platform seam into recording mode and clears what it recorded.
void recordPlatform();

// The whole content of a file; a null array when it cannot be read.
QByteArray readFile(const QString& path);
// Writes a file, creating its folders. False when it cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes);
// Writes a file below dir, creating its folders, and returns its path; a
// file that cannot be written ends the test program.
QString writeFile(const QString& dir, const QString& relative, const QByteArray& bytes);

// The reports of a failed save and a failed load of a review file, as the
// program words them, for the short error text and the file's path.
QString saveReport(const QString& error, const QString& path);
QString loadReport(const QString& error, const QString& path);

// A pool file's bytes from its lines, each ended with CR LF.
QByteArray poolText(const QStringList& lines);

// The small pool of two sub-elements used throughout the tests: sub-element
// 1 (two groups: questions 1 and 2 in group 1, question 3 in group 2) and
// sub-element 2 (one group: question 4); 31 lines. Keys: 1, 2, 3, 4.
QStringList fourQuestionPool();

// A generated pool: groupsPerSub[k] groups in sub-element k+1, each with
// questionsPerGroup questions whose keys run 1, 2, 3, 4, 1, ...
QStringList generatedPool(const QList<int>& groupsPerSub, int questionsPerGroup);

class ProgramFolder {
public:
    ProgramFolder();
    bool isValid() const { return m_dir.isValid(); }
    // The folder, ending with '/'.
    QString path() const;
    QString exePath() const { return path() + QStringLiteral("velmora"); }
    // Writes a file below the folder, creating its sub-folders.
    void write(const QString& relative, const QByteArray& bytes) const;
    void writePool(const QString& fileName, const QStringList& lines) const {
        write(QStringLiteral("POOLS/") + fileName, poolText(lines));
    }
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// The program's two windows on a program folder, not yet shown. The folder
// is a ProgramFolder, or given by its path (ending with '/'), so that a
// folder made for another user can be used.
class Program {
public:
    explicit Program(const ProgramFolder& folder);
    explicit Program(const QString& dir);
    ~Program();
    TMainForm& form() { return *m_form; }
    TPicForm& pic() { return *m_pic; }
    TMainForm* operator->() { return m_form.get(); }
    // Shows the main window and runs its first activation: the About box is
    // answered OK (recorded) and the lowest pool present is opened; the boxes
    // that follow (the offer of a saved review) get the given answers in
    // turn.
    void activate(const QList<int>& answers = {});

private:
    std::unique_ptr<TPicForm> m_pic;
    std::unique_ptr<TMainForm> m_form;
};

// The texts of the message boxes recorded since the last take.
QStringList takeMessageTexts();

// Whether a grab of a button shows the dotted focus rectangle on rect: every
// other pixel of its outline (those whose x + y is even) in the colour, and
// the pixels between them not. Where it does not, what is amiss.
QString focusRectAmiss(const QImage& image, const QRect& rect, const QColor& color);

} // namespace vel::test
