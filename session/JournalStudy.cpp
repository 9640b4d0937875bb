// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/JournalStudy.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/UserFile.h"
#include "format/Journal.h"
#include "format/ReviewState.h"
#include "study/ReviewEvidence.h"

#include <algorithm>
#include <QDateTime>
#include <QHash>

namespace vel::practice {

JournalStudy::JournalStudy(const QString& dir, const StudyPool& pool)
    : m_dir(dir), m_pool(pool), m_identities(pool.identities()), m_groups(pool.groupSpans()) {
    m_journalName = journalAppendName(dir, pool.letters);

    JournalRead read = readJournal(dir, pool.letters);
    for (const JournalFile& file : read.files) {
        if (!file.used)
            m_problems << journalProblemText(file).replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    for (const JournalBadLine& bad : read.badLines)
        m_problems << journalBadLineText(read, bad).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (read.badLineCount > read.badLines.size())
        m_problems << QStringLiteral("%1 more lines of the journal are not used")
                          .arg(read.badLineCount - read.badLines.size());
    m_nextExam = vel::nextExamNumber(read);
    m_entries = std::move(read.entries);
    readReview();
}

void JournalStudy::readReview() {
    // Read only: the window may be saving it, and a read-only file or folder
    // still gives its evidence. Nothing that is no review file is taken for
    // one, and nothing said of it.
    using Outcome = ReviewFileRead::Outcome;
    const ReviewFileRead read =
        readReviewFile(m_dir, m_pool.letters, m_pool.questionCount(), ReviewOpening::ReadOnly);
    switch (read.outcome) {
    case Outcome::None:
    case Outcome::NotAFile:
        return;
    case Outcome::Refused:
        m_problems << QStringLiteral("The review file %1 is not used: %2")
                          .arg(read.name, ioErrorText(read.error));
        return;
    case Outcome::Unreadable:
    case Outcome::WrongSize:
        m_problems << QStringLiteral("The review file %1 is not used: it does not fit the pool of "
                                     "%2 questions")
                          .arg(read.name)
                          .arg(m_pool.questionCount());
        return;
    case Outcome::Used:
        m_review = read.evidence;
        return;
    }
}

QList<QuestionMemory> JournalStudy::memories(QDate upTo) const {
    return questionMemories(m_identities, m_entries, m_review, upTo);
}

QList<DrillInput> JournalStudy::memory() const {
    const QList<QuestionMemory> all = memories();
    // Missed: a wrong first answer in the review file, or a last answer in
    // the journal that was wrong.
    QHash<QuestionIdentity, bool> lastRight;
    for (const JournalEntry& e : m_entries)
        lastRight.insert(e.identity, e.right);
    QList<DrillInput> out;
    for (qsizetype q = 0; q < all.size(); ++q) {
        DrillInput d;
        if (all[q].reviewed())
            d.due = all[q].due();
        const auto status = q < m_review.statuses.size()
                                ? static_cast<unsigned char>(m_review.statuses[q])
                                : stUnanswered;
        const auto last = lastRight.constFind(m_identities[q]);
        d.missed = (status != stUnanswered && status != stRight) ||
                   (last != lastRight.constEnd() && !*last);
        out.append(d);
    }
    return out;
}

double JournalStudy::chanceOfPassing(QDate day) const {
    return readinessOn(memories(), m_groups, day).chance;
}

std::optional<Study::Earlier> JournalStudy::chanceBefore(QDate day) const {
    std::optional<Earlier> out;
    for (const DailyChance& c : dailyChances(m_identities, m_groups, m_entries, m_review)) {
        if (c.day >= day)
            break;
        out = Earlier{c.day, c.chance};
    }
    return out;
}

QString JournalStudy::record(int question, int exam, int answer, bool right,
                             const QDateTime& when) {
    const StudyQuestion& q = m_pool.questions[question];
    JournalEntry e;
    e.time = when.toSecsSinceEpoch();
    e.day = when.toUTC().date();
    e.identity = q.identity;
    e.exam = exam;
    e.answer = answer;
    e.right = right;
    e.setId(q.id.toLatin1());
    const JournalAppend done = appendJournal(m_dir, m_pool.letters, e);
    m_journalName = done.name;
    if (!done.ok())
        return done.text;
    // Kept in time order: an answer given at a time before the journal's
    // last (a clock set back) goes in its place.
    const auto at = std::upper_bound(
        m_entries.begin(), m_entries.end(), e,
        [](const JournalEntry& a, const JournalEntry& b) { return a.time < b.time; });
    m_entries.insert(at, e);
    if (exam >= m_nextExam)
        m_nextExam = exam + 1;
    return {};
}

} // namespace vel::practice
