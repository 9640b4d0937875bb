// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/JournalStudy.h"

#include "format/FileIO.h"
#include "format/FileNames.h"
#include "format/Journal.h"
#include "format/ReviewFile.h"
#include "format/ReviewState.h"

#include <algorithm>
#include <cerrno>
#include <QDateTime>
#include <QFileInfo>

namespace vel::practice {

// Builds the learner's history of one pool from the journal and the review file, and answers from
// it what is due, what was missed and how likely a pass is. The constructor matches journal
// entries to the deck's questions and then reads the review file; whatever cannot be used becomes
// a line in m_problems instead of stopping the load. memories() replays the answers into one
// memory per question, and memory(), chanceOfPassing() and chanceBefore() all work from its
// result. record() writes a new answer to the journal first and then to the same lists, so later
// calls see it without a reload.
JournalStudy::JournalStudy(const QString& dir, const QString& letters, const Deck& deck)
    : m_dir(dir), m_letters(letters), m_deck(deck), m_answers(deck.questions.size()) {
    // A deck group ends one past its last question, while m_groups holds the last index itself:
    // first 0 and end 12 become 0 and 11.
    for (const Deck::Group& g : deck.groups)
        m_groups.append({g.first, g.end - 1});
    m_journalName = journalAppendName(dir, letters);

    const JournalRead read = readJournal(dir, letters);
    for (const JournalFile& file : read.files) {
        if (!file.used)
            m_problems << journalProblemText(file).replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    for (const JournalBadLine& bad : read.badLines)
        m_problems << journalBadLineText(read, bad).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The count can exceed the lines kept: 25 counted with 20 kept reports 5 more.
    if (read.badLineCount > read.badLines.size())
        m_problems << QStringLiteral("%1 more lines of the journal are not used")
                          .arg(read.badLineCount - read.badLines.size());
    m_nextExam = vel::nextExamNumber(read);

    // A question's history is the lines with its identity, whatever id or
    // place it had in the edition they were written for.
    QHash<QuestionIdentity, int> place;
    // If two questions share an identity, the later one replaces the earlier here and receives the
    // whole history.
    for (int q = 0; q < deck.questions.size(); ++q)
        place.insert(deck.questions[q].identity, q);
    for (const JournalEntry& e : read.entries) {
        const auto it = place.constFind(e.identity);
        if (it != place.constEnd())
            m_answers[*it].append({e.day, e.right});
        // Days count even when the entry matches no question of this deck. The test only skips
        // immediate repeats.
        if (m_days.isEmpty() || m_days.constLast() != e.day)
            m_days.append(e.day);
    }
    // chanceBefore() does a binary search on this list, so it must be ascending; duplicates go
    // too.
    std::sort(m_days.begin(), m_days.end());
    m_days.erase(std::unique(m_days.begin(), m_days.end()), m_days.end());
    readReview(dir, letters);
}

void JournalStudy::readReview(const QString& dir, const QString& letters) {
    // Read only: found and followed by the review file's own rule, but never
    // opened for writing, so that a window saving it meanwhile is not
    // disturbed and a read-only folder still gives its evidence.
    if (!reviewFileExists(dir, letters))
        return;
    const QString name = matchCase(dir, QStringLiteral("review.") + letters);
    QString target;
    struct stat info {};
    if (const int error = userFileTarget(name, target, info)) {
        m_problems
            << QStringLiteral("The review file %1 is not used: %2").arg(name, ioErrorText(error));
        return;
    }
    const int count = static_cast<int>(m_deck.questions.size());
    QByteArray bytes;
    const fileio::ReadResult r = fileio::readRegularFile(target, std::max(count, 1), bytes);
    // The file holds one status byte per question, so any other length cannot be matched to the
    // deck. Past this check m_review has exactly count bytes; on every earlier return it stays
    // empty, hence the size tests in its readers.
    if (!r.ok() || bytes.size() != count) {
        m_problems << QStringLiteral(
                          "The review file %1 is not used: it does not fit the pool of %2 "
                          "questions")
                          .arg(name)
                          .arg(count);
        return;
    }
    m_review = bytes;
    // Taken in UTC, as record() takes its days, so the two can be compared.
    m_reviewDay = QDateTime::fromSecsSinceEpoch(info.st_mtime, Qt::UTC).date();
}

QList<QuestionMemory> JournalStudy::memories(QDate upTo) const {
    QList<QuestionMemory> out(m_answers.size());
    for (qsizetype q = 0; q < m_answers.size(); ++q) {
        for (const Answer& a : m_answers[q]) {
            if (upTo.isValid() && a.day > upTo)
                break;
            out[q].answer(a.day, a.right);
        }
        // The review file speaks only for a question without a journal answer up to the day asked
        // for, and only if the file is not newer than that day.
        if (!out[q].reviewed() && q < m_review.size() && (!upTo.isValid() || m_reviewDay <= upTo)) {
            const auto status = static_cast<unsigned char>(m_review[q]);
            if (status != stUnanswered)
                out[q].answer(m_reviewDay, status == stRight);
        }
    }
    return out;
}

QList<DrillInput> JournalStudy::memory(QDate) const {
    const QList<QuestionMemory> all = memories();
    QList<DrillInput> out;
    for (qsizetype q = 0; q < all.size(); ++q) {
        DrillInput d;
        if (all[q].reviewed())
            d.due = all[q].due();
        // Any status other than unanswered or right counts as a miss.
        const bool firstWrong = q < m_review.size() &&
                                static_cast<unsigned char>(m_review[q]) != stUnanswered &&
                                static_cast<unsigned char>(m_review[q]) != stRight;
        const bool lastWrong = !m_answers[q].isEmpty() && !m_answers[q].constLast().right;
        d.missed = firstWrong || lastWrong;
        out.append(d);
    }
    return out;
}

double JournalStudy::chanceOfPassing(QDate day) const {
    return readinessOn(memories(), m_groups, day).chance;
}

std::optional<Study::Earlier> JournalStudy::chanceBefore(QDate day) const {
    // Finds the latest day strictly before the given one: with days 3, 5 and 9, asking for 9 gives
    // 5, and asking for 3 gives nothing.
    const auto before = std::lower_bound(m_days.begin(), m_days.end(), day);
    if (before == m_days.begin())
        return std::nullopt;
    const QDate last = *(before - 1);
    return Earlier{last, readinessOn(memories(last), m_groups, last).chance};
}

// Returns an empty string on success, else the error text. The question index is not checked here,
// so the caller must pass a valid one.
QString JournalStudy::record(int question, int exam, int answer, bool right,
                             const QDateTime& when) {
    const Deck::Question& q = m_deck.questions[question];
    JournalEntry e;
    e.time = when.toSecsSinceEpoch();
    e.day = when.toUTC().date();
    e.identity = q.identity;
    e.exam = exam;
    e.answer = answer;
    e.right = right;
    e.setId(q.id.toLatin1());
    const JournalAppend done = appendJournal(m_dir, m_letters, e);
    m_journalName = done.name;
    // A failed append leaves the answers, days and next exam number as they were, so memory never
    // holds an answer the journal refused.
    if (!done.ok())
        return done.text;
    m_answers[question].append({e.day, right});
    if (m_days.isEmpty() || m_days.constLast() < e.day)
        m_days.append(e.day);
    // The next number only grows: with 5 next, recording exam 7 makes it 8, and recording exam 3
    // leaves it at 5.
    if (exam >= m_nextExam)
        m_nextExam = exam + 1;
    return {};
}

} // namespace vel::practice
