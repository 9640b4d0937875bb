// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/JournalStudy.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/UserFile.h"
#include "format/Journal.h"
#include "format/ReviewFile.h"
#include "format/ReviewState.h"

#include <algorithm>
#include <cerrno>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace vel::practice {

JournalStudy::JournalStudy(const QString& dir, const QString& letters, const Deck& deck)
    : m_dir(dir), m_letters(letters), m_deck(deck) {
    for (const Deck::Question& q : deck.questions)
        m_identities.append(q.identity);
    for (const Deck::Group& g : deck.groups)
        m_groups.append({g.first, g.end - 1});
    m_journalName = journalAppendName(dir, letters);

    JournalRead read = readJournal(dir, letters);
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
    readReview(dir, letters);
}

void JournalStudy::readReview(const QString& dir, const QString& letters) {
    // Read only: found and followed by the review file's own rule, but never
    // opened for writing, so that a window saving it meanwhile is not
    // disturbed and a read-only file or folder still gives its evidence.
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
    if (!r.ok() || bytes.size() != count) {
        m_problems << QStringLiteral("The review file %1 is not used: it does not fit the pool of "
                                     "%2 questions")
                          .arg(name)
                          .arg(count);
        return;
    }
    m_review.statuses = bytes;
    m_review.day = QDateTime::fromSecsSinceEpoch(info.st_mtime, Qt::UTC).date();
}

QList<QuestionMemory> JournalStudy::memories(QDate upTo) const {
    return questionMemories(m_identities, m_entries, m_review, upTo);
}

QList<DrillInput> JournalStudy::memory(QDate) const {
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
