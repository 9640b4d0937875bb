// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/QuestionHistory.h"

#include <algorithm>
#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <thread>
#include <vector>

namespace vel {
namespace {

// The questions of each identity (a pool may hold one question twice). The
// identities are digits of a SHA-256, as good as random: an open table on
// their low bits finds one in a step or two, and a journal asks for one a
// line.
struct IdentityIndex {
    std::vector<QuestionIdentity> keys; // the identity in each slot in use
    std::vector<int> owners;            // the first question of the identity, or -1
    quint64 mask = 0;
    std::vector<int> next; // the next question of the same identity, or -1

    explicit IdentityIndex(const QList<QuestionIdentity>& questions)
        : next(size_t(questions.size()), -1) {
        size_t size = 16;
        while (size < size_t(questions.size()) * 2)
            size *= 2;
        keys.assign(size, 0);
        owners.assign(size, -1);
        mask = size - 1;
        for (int q = static_cast<int>(questions.size()) - 1; q >= 0; --q) {
            const size_t at = place(questions[q]);
            if (owners[at] >= 0)
                next[size_t(q)] = owners[at];
            keys[at] = questions[q];
            owners[at] = q;
        }
    }
    // The slot of the identity, or the free one where it would go.
    size_t place(QuestionIdentity identity) const {
        size_t at = size_t(identity & mask);
        while (owners[at] >= 0 && keys[at] != identity)
            at = (at + 1) & mask;
        return at;
    }
    // The first question of the identity, or -1.
    int find(QuestionIdentity identity) const { return owners[place(identity)]; }
    template <typename Visit> void forEach(QuestionIdentity identity, Visit visit) const {
        for (int q = find(identity); q >= 0; q = next[size_t(q)])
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

// The threads a replay of that many reviews takes: one below some tens of
// thousands, where starting threads costs more than it saves.
int replayThreads(size_t reviews) {
    constexpr size_t reviewsPerThread = 16384;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min<size_t>({reviews / reviewsPerThread + 1, cores, 4}));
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
        const int found = index.find(entries[k].identity);
        if (found >= 0 && !has[found]) {
            for (int q = found; q >= 0; q = index.next[size_t(q)])
                has[q] = true;
        }
        question[size_t(k)] = found;
    }
    QList<QuestionMemory> memories(count);
    // The review file's one review of a question comes in its place among
    // the days; the questions it speaks for have no other.
    if (!upTo.isValid() || review.day <= upTo)
        applyEvidence(memories, has, review);
    // The entries up to the day, each replayed on the first question of its
    // identity.
    qsizetype used = entries.size();
    if (upTo.isValid())
        used = std::find_if(entries.begin(), entries.end(),
                            [&](const JournalEntry& e) { return e.day > upTo; }) -
               entries.begin();
    QuestionMemory* const memory = memories.data();
    std::vector<int> reviews(size_t(count), 0);
    for (qsizetype k = 0; k < used; ++k)
        if (question[size_t(k)] >= 0)
            ++reviews[size_t(question[size_t(k)])];
    const size_t total = size_t(std::accumulate(reviews.begin(), reviews.end(), qint64(0)));
    const int threads = replayThreads(total);
    if (threads <= 1) {
        // In time order: the reviews of different questions do not wait
        // for each other, and the processor works on several at once.
        for (qsizetype k = 0; k < used; ++k)
            if (const int q = question[size_t(k)]; q >= 0)
                memory[q].answer(entries[k].day, entries[k].right);
    } else {
        // The questions do not touch each other: each thread replays the
        // reviews of a run of questions holding about as many of them, in
        // time order, the same steps as one pass would take.
        struct Step {
            QDate day;
            int question = 0;
            bool right = false;
        };
        std::vector<int> part(size_t(count), 0);
        std::vector<std::vector<Step>> steps(static_cast<size_t>(threads));
        {
            qint64 before = 0;
            for (int q = 0; q < count; ++q) {
                part[size_t(q)] = static_cast<int>(before * threads / qint64(total + 1));
                before += reviews[size_t(q)];
                if (reviews[size_t(q)] > 0)
                    steps[size_t(part[size_t(q)])].reserve(total / size_t(threads) + 1);
            }
        }
        for (qsizetype k = 0; k < used; ++k)
            if (const int q = question[size_t(k)]; q >= 0)
                steps[size_t(part[size_t(q)])].push_back({entries[k].day, q, entries[k].right});
        auto replay = [memory](const std::vector<Step>& mine) {
            for (const Step& step : mine)
                memory[step.question].answer(step.day, step.right);
        };
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(replay, std::cref(steps[size_t(t)]));
        replay(steps[0]);
        for (std::thread& worker : workers)
            worker.join();
    }
    // The other questions of an identity have the same history.
    for (int q = 0; q < count; ++q)
        for (int other = index.next[size_t(q)]; other >= 0 && reviews[size_t(q)] > 0;
             other = index.next[size_t(other)])
            memory[other] = memory[q];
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
