// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the review tests share beyond the common fixtures: a review session
// on a program folder given by its path (so that a folder made for another
// user can be used), and the checks that a review agrees with itself.

#include "support/TestSupport.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vel::test {

// The names in a folder, in byte order, without "." and "..".
inline QStringList folderEntries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// count status bytes: every one 255 but those given as {question, byte}.
inline QByteArray statusFile(int count, const QList<QPair<int, int>>& answered = {}) {
    QByteArray bytes(count, char(255));
    for (const auto& [q, status] : answered)
        bytes[q - 1] = char(status);
    return bytes;
}

// The statuses of questions 1 to QuestionCount, one byte each.
inline QByteArray statusBytes(const TMainForm& f) {
    QByteArray bytes;
    for (int q = 1; q <= f.QuestionCount; ++q)
        bytes.append(char(f.AnswerStatus[q]));
    return bytes;
}

// Where the counters, the unanswered range and the statuses disagree, a
// description of it; an empty text when they agree.
inline QString reviewDisagreement(const TMainForm& f) {
    int right = 0, wrong = 0, toGo = 0, first = 0, last = 0;
    for (int q = 1; q <= f.QuestionCount; ++q) {
        const int status = f.AnswerStatus[q];
        if (status == 255) {
            ++toGo;
            if (first == 0)
                first = q;
            last = q;
        } else if (status == 0) {
            ++right;
        } else {
            ++wrong;
        }
    }
    const QString shown =
        QStringLiteral("%1/%2/%3 first %4 last %5")
            .arg(f.RightLabel->caption(), f.WrongLabel->caption(), f.UnAnsLabel->caption())
            .arg(f.FirstUnanswered)
            .arg(f.LastUnanswered);
    const QString counted = QStringLiteral("%1/%2/%3 first %4 last %5")
                                .arg(right)
                                .arg(wrong)
                                .arg(toGo)
                                .arg(first)
                                .arg(last);
    if (shown != counted)
        return QStringLiteral("shown %1, statuses give %2").arg(shown, counted);
    if (right + wrong + toGo != f.QuestionCount)
        return QStringLiteral("the counters do not add up to %1").arg(f.QuestionCount);
    return QString();
}

// A review on a program folder given by its path: the Novice pool of 15
// questions (keys A, B, C, D, A, ...) and the Technician pool of 8 are
// written into it, and the program opens the Novice pool when started.
class ReviewSession {
public:
    static constexpr int noviceCount = 15;
    static constexpr int techCount = 8;

    explicit ReviewSession(const QString& dir) : m_dir(dir) {
        writeFile(dir + QStringLiteral("POOLS/NOVICE.TST"), poolText(generatedPool({2, 3}, 3)));
        writeFile(dir + QStringLiteral("POOLS/TECH.TST"), poolText(generatedPool({2}, 4)));
    }
    // Starts the program; the boxes that follow the About box (the offer of
    // a saved review) get the given answers. Forgets the boxes shown.
    void start(const QList<int>& answers = {}) {
        program = std::make_unique<Program>(m_dir);
        program->activate(answers);
        MessageBox::clear();
    }
    TMainForm& f() { return program->form(); }
    const QString& dir() const { return m_dir; }
    QByteArray file(const QString& name) const { return readFile(m_dir + name); }
    // Shows question n with the Next arrow and clicks the answer letter on it.
    void answer(int n, char letter) {
        while (f().QuestionNo < n)
            f().NextBitBtn->click();
        f().findChild<BitBtn*>(QString(QLatin1Char(letter)) + QStringLiteral("BitBtn"))->click();
    }
    // The texts of the boxes shown since the start.
    static QStringList texts() {
        QStringList all;
        for (const MessageBox::Record& r : MessageBox::records())
            all << r.text;
        return all;
    }

    std::unique_ptr<Program> program;

private:
    QString m_dir;
};

} // namespace vel::test
