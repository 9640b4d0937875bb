// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/QuestionHistory.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <vector>

namespace vel {
namespace {

// The questions of each identity (a pool may hold one question twice).
struct IdentityIndex {
    QHash<QuestionIdentity, int> first; // the first question of an identity
    QList<int> next;                    // the next question of the same identity, or -1

    explicit IdentityIndex(const QList<QuestionIdentity>& questions) : next(questions.size(), -1) {
        first.reserve(questions.size());
        for (int q = static_cast<int>(questions.size()) - 1; q >= 0; --q) {
            const auto found = first.find(questions[q]);
            if (found != first.end()) {
                next[q] = *found;
                *found = q;
            } else {
                first.insert(questions[q], q);
            }
        }
    }
    template <typename Visit> void forEach(QuestionIdentity identity, Visit visit) const {
        const auto found = first.constFind(identity);
        for (int q = found == first.constEnd() ? -1 : *found; q >= 0; q = next[q])
            visit(q);
    }
};

// The questions the review file speaks for: those without a journal line.
QList<bool> journalled(const IdentityIndex& index, int count, const QList<JournalEntry>& entries) {
    QList<bool> has(count, false);
    for (const JournalEntry& e : entries)
        index.forEach(e.identity, [&](int q) { has[q] = true; });
    return has;
}

void applyEvidence(QList<QuestionMemory>& memories, const QList<bool>& has,
                   const ReviewEvidence& review) {
    if (!review.day.isValid())
        return;
    for (int q = 0; q < memories.size() && q < review.statuses.size(); ++q) {
        const auto status = static_cast<unsigned char>(review.statuses[q]);
        if (has[q] || status > 4)
            continue;
        memories[q].answer(review.day, status == 0);
    }
}

} // namespace

QDate modificationDay(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return info.lastModified().toTimeZone(QTimeZone::utc()).date();
}

QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const QList<JournalEntry>& entries,
                                       const ReviewEvidence& review, QDate upTo) {
    const IdentityIndex index(questions);
    const int count = static_cast<int>(questions.size());
    // The question of each entry, found once (-1: none of this pool).
    std::vector<int> question(size_t(entries.size()), -1);
    QList<bool> has(count, false);
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const auto found = index.first.constFind(entries[k].identity);
        if (found != index.first.constEnd()) {
            question[size_t(k)] = *found;
            for (int q = *found; q >= 0; q = index.next[q])
                has[q] = true;
        }
    }
    QList<QuestionMemory> memories(count);
    // The review file's one review of a question comes in its place among
    // the days; the questions it speaks for have no other.
    if (!upTo.isValid() || review.day <= upTo)
        applyEvidence(memories, has, review);
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const JournalEntry& e = entries[k];
        if (upTo.isValid() && e.day > upTo)
            break;
        for (int q = question[size_t(k)]; q >= 0; q = index.next[q])
            memories[q].answer(e.day, e.right);
    }
    return memories;
}

int questionsWithHistory(const QList<QuestionIdentity>& questions,
                         const QList<JournalEntry>& entries) {
    const IdentityIndex index(questions);
    const QList<bool> has = journalled(index, static_cast<int>(questions.size()), entries);
    return static_cast<int>(std::count(has.begin(), has.end(), true));
}

QList<DailyChance> dailyChances(const QList<QuestionIdentity>& questions,
                                const QList<GroupRange>& groups, const QList<JournalEntry>& entries,
                                const ReviewEvidence& review) {
    const IdentityIndex index(questions);
    const int count = static_cast<int>(questions.size());
    const QList<bool> has = journalled(index, count, entries);
    QList<QuestionMemory> memories(count);
    bool evidenceDone = !review.day.isValid();
    QList<DailyChance> out;
    for (qsizetype k = 0; k < entries.size();) {
        const QDate day = entries[k].day;
        if (!evidenceDone && review.day <= day) {
            applyEvidence(memories, has, review);
            evidenceDone = true;
        }
        for (; k < entries.size() && entries[k].day == day; ++k)
            index.forEach(entries[k].identity,
                          [&](int q) { memories[q].answer(day, entries[k].right); });
        out.append({day, readinessOn(memories, groups, day).chance});
    }
    return out;
}

} // namespace vel
