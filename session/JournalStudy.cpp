// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/JournalStudy.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/UserFile.h"
#include "format/Journal.h"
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

const LearnerState& JournalStudy::state(QDate day) const {
    if (!m_state || m_state->day != day) {
        m_state = learnerState(m_identities, m_entries, m_review, day, fitFileName(m_journalName));
        // A fit file that cannot be used or written is said once.
        if (!m_state->fit.problem.isEmpty() && !m_fitProblemTold) {
            m_fitProblemTold = true;
            const_cast<QStringList&>(m_problems) << m_state->fit.problem;
        }
    }
    return *m_state;
}

QList<DrillInput> JournalStudy::memory(QDate day) const {
    const LearnerState& s = state(day);
    QList<DrillInput> out;
    out.reserve(s.memories.size());
    for (int q = 0; q < s.memories.size(); ++q) {
        DrillInput d;
        if (s.memories[q].reviewed()) {
            d.due = s.memories[q].due(s.model.parameters);
            d.recall = s.memories[q].recallOn(day, s.model.parameters);
        }
        // Missed while the latest answer is wrong, whichever evidence gave it.
        d.missed = s.isMissed(q);
        out.append(d);
    }
    return out;
}

QList<double> JournalStudy::groupChances(QDate day) const {
    const LearnerState& s = state(day);
    QList<double> out;
    for (const QuestionSpan& group : m_groups)
        out.append(s.groupChance(group));
    return out;
}

double JournalStudy::chanceOfPassing(QDate day) const {
    return state(day).readiness(m_groups).chance;
}

std::optional<Study::Earlier> JournalStudy::chanceBefore(QDate day) const {
    // By the model of the day, so that the trend shows what the answers
    // since changed and not what the model learnt from them.
    const std::optional<DailyChance> before =
        vel::chanceBefore(m_identities, m_groups, m_entries, m_review, day, state(day).model);
    if (!before)
        return std::nullopt;
    return Earlier{before->day, before->chance};
}

QStringList JournalStudy::selfCheck(QDate day) const {
    return selfCheckLines(
        vel::selfCheck(m_identities, m_groups, m_entries, m_review, day, state(day).model));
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
    m_state.reset();
    if (exam != 0 && exam >= m_nextExam)
        m_nextExam = vel::nextExamNumber(m_entries);
    return {};
}

} // namespace vel::practice
