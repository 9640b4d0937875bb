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

namespace {

// Replays the entries before used, each on its unit (one memory per
// identity; -1 for none).
void replay(const QList<JournalEntry>& entries, qsizetype used, const std::vector<int>& unit,
            int units, QuestionMemory* memory) {
    std::vector<int> reviews(size_t(units), 0);
    for (qsizetype k = 0; k < used; ++k)
        if (unit[size_t(k)] >= 0)
            ++reviews[size_t(unit[size_t(k)])];
    const size_t total = size_t(std::accumulate(reviews.begin(), reviews.end(), qint64(0)));
    const int threads = replayThreads(total);
    if (threads <= 1) {
        // In time order: the reviews of different questions do not wait
        // for each other, and the processor works on several at once.
        for (qsizetype k = 0; k < used; ++k)
            if (const int u = unit[size_t(k)]; u >= 0)
                memory[u].answer(entries[k].day, entries[k].right);
        return;
    }
    // The units do not touch each other: each thread replays the reviews of
    // a run of units holding about as many of them, in time order, the same
    // steps as one pass would take.
    struct Step {
        QDate day;
        int unit = 0;
        bool right = false;
    };
    std::vector<int> part(size_t(units), 0);
    std::vector<std::vector<Step>> steps(static_cast<size_t>(threads));
    qint64 before = 0;
    for (int u = 0; u < units; ++u) {
        part[size_t(u)] = static_cast<int>(before * threads / qint64(total + 1));
        before += reviews[size_t(u)];
    }
    for (std::vector<Step>& mine : steps)
        mine.reserve(total / size_t(threads) + 64);
    for (qsizetype k = 0; k < used; ++k)
        if (const int u = unit[size_t(k)]; u >= 0)
            steps[size_t(part[size_t(u)])].push_back({entries[k].day, u, entries[k].right});
    auto run = [memory](const std::vector<Step>& mine) {
        for (const Step& step : mine)
            memory[step.unit].answer(step.day, step.right);
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(run, std::cref(steps[size_t(t)]));
    run(steps[0]);
    for (std::thread& worker : workers)
        worker.join();
}

} // namespace

JournalMemories::JournalMemories(const QList<JournalEntry>& entries, QDate upTo) : m_upTo(upTo) {
    // An open table on the identities' low bits, grown to stay at most half
    // full; the unit of each entry found once.
    size_t size = 64;
    m_keys.assign(size, 0);
    m_owners.assign(size, -1);
    m_mask = size - 1;
    std::vector<int> unit(size_t(entries.size()), -1);
    int units = 0;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const QuestionIdentity identity = entries[k].identity;
        size_t at = place(identity);
        if (m_owners[at] < 0) {
            if (size_t(units + 1) * 2 > size) {
                size *= 2;
                std::vector<QuestionIdentity> keys(size, 0);
                std::vector<int> owners(size, -1);
                const quint64 mask = size - 1;
                for (size_t old = 0; old < m_keys.size(); ++old) {
                    if (m_owners[old] < 0)
                        continue;
                    size_t to = size_t(m_keys[old] & mask);
                    while (owners[to] >= 0)
                        to = (to + 1) & mask;
                    keys[to] = m_keys[old];
                    owners[to] = m_owners[old];
                }
                m_keys.swap(keys);
                m_owners.swap(owners);
                m_mask = mask;
                at = place(identity);
            }
            m_keys[at] = identity;
            m_owners[at] = units++;
        }
        unit[size_t(k)] = m_owners[at];
    }
    m_memories.resize(size_t(units));
    qsizetype used = entries.size();
    if (upTo.isValid())
        used = std::find_if(entries.begin(), entries.end(),
                            [&](const JournalEntry& e) { return e.day > upTo; }) -
               entries.begin();
    replay(entries, used, unit, units, m_memories.data());
}

size_t JournalMemories::place(QuestionIdentity identity) const {
    size_t at = size_t(identity & m_mask);
    while (m_owners[at] >= 0 && m_keys[at] != identity)
        at = (at + 1) & m_mask;
    return at;
}

const QuestionMemory* JournalMemories::find(QuestionIdentity identity) const {
    if (m_owners.empty())
        return nullptr;
    const int owner = m_owners[place(identity)];
    return owner < 0 ? nullptr : &m_memories[size_t(owner)];
}

QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const JournalMemories& journal,
                                       const ReviewEvidence& review) {
    const int count = static_cast<int>(questions.size());
    QList<QuestionMemory> memories(count);
    QList<bool> has(count, false);
    for (int q = 0; q < count; ++q) {
        if (const QuestionMemory* found = journal.find(questions[q])) {
            has[q] = true;
            memories[q] = *found;
        }
    }
    // The review file's one review of a question comes in its place among
    // the days; the questions it speaks for have no other.
    if (!journal.upTo().isValid() || review.day <= journal.upTo())
        applyEvidence(memories, has, review);
    return memories;
}

QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const QList<JournalEntry>& entries,
                                       const ReviewEvidence& review, QDate upTo) {
    return questionMemories(questions, JournalMemories(entries, upTo), review);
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
