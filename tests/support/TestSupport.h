#pragma once
// What the window tests share: a program folder of their own in a fresh
// temporary directory, pool files written into it, and a main window whose
// executable lies in that folder, with message boxes, sounds and help
// requests recorded instead of shown.

#include "app/MainForm.h"
#include "figures/PicForm.h"
#include "platform/MessageBox.h"

#include <memory>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace vel::test {

// Puts every platform seam into recording mode and clears what it recorded.
void recordPlatform();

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

// The program's two windows on a program folder, not yet shown.
class Program {
public:
    explicit Program(const ProgramFolder& folder);
    ~Program();
    TMainForm& form() { return *m_form; }
    TPicForm& pic() { return *m_pic; }
    TMainForm* operator->() { return m_form.get(); }
    // Shows the main window and runs its first activation: the About box is
    // answered (recorded) and the lowest pool present is opened.
    void activate();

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
