// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/QuestionHistory.h"

#include "files/BackgroundTask.h"
#include "study/WeightsFit.h"

#include <algorithm>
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
                   const ReviewEvidence& review, const LearnerModel* model) {
    if (!review.day.isValid())
        return;
    for (int q = 0; q < memories.size() && q < review.statuses.size(); ++q) {
        const auto status = static_cast<unsigned char>(review.statuses[q]);
        if (has[q] || status > 4)
            continue;
        if (model)
            memories[q].answer(review.day, status == 0, *model);
        else
            memories[q].answer(review.day, status == 0);
    }
}

// The threads a replay of that many reviews takes: one below some
// thousands, where handing work to the pool costs more than it saves; at
// most six (a report replays three journals at once).
int replayThreads(size_t reviews) {
    constexpr size_t reviewsPerThread = 8192;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min<size_t>({reviews / reviewsPerThread + 1, cores, 6}));
}

// One review of the replay: the entry's day, its unit (one memory per
// identity) and its grade, a quarter of the entry's bytes.
struct Step {
    QDate day;
    int unit = 0;
    bool right = false;
};

// Replays each part's steps on their units. The units do not touch each
// other, and each unit's steps are in one part in time order: a part to a
// thread takes the same steps as one pass would.
void replay(const std::vector<std::vector<Step>>& parts, QuestionMemory* memory,
            const LearnerModel* model) {
    auto run = [memory, model](const std::vector<Step>& mine) {
        // In time order: the reviews of different questions do not wait
        // for each other, and the processor works on several at once.
        if (model) {
            for (const Step& step : mine)
                memory[step.unit].answer(step.day, step.right, *model);
        } else {
            for (const Step& step : mine)
                memory[step.unit].answer(step.day, step.right);
        }
    };
    std::vector<BackgroundTask> workers;
    workers.reserve(parts.size());
    for (size_t t = 1; t < parts.size(); ++t)
        workers.emplace_back([&run, &parts, t] { run(parts[t]); });
    run(parts[0]);
    for (BackgroundTask& worker : workers)
        worker.wait();
}

} // namespace

qsizetype linesUpTo(const QList<JournalEntry>& entries, QDate day) {
    if (!day.isValid())
        return entries.size();
    return std::upper_bound(entries.begin(), entries.end(), day,
                            [](QDate d, const JournalEntry& e) { return d < e.day; }) -
           entries.begin();
}

JournalMemories::JournalMemories(const QList<JournalEntry>& entries, QDate upTo) : m_upTo(upTo) {
    build(entries, nullptr);
}

JournalMemories::JournalMemories(const QList<JournalEntry>& entries, QDate upTo,
                                 const LearnerModel& model)
    : m_upTo(upTo) {
    const ModelChoice choose = [&model](const JournalMemories&) { return model; };
    build(entries, &choose);
}

JournalMemories::JournalMemories(const QList<JournalEntry>& entries, QDate upTo,
                                 const ModelChoice& choose)
    : m_upTo(upTo) {
    build(entries, &choose);
}

void JournalMemories::build(const QList<JournalEntry>& entries, const ModelChoice* choose) {
    const QDate upTo = m_upTo;
    // An open table on the identities' low bits, grown to stay at most half
    // full; the unit of each entry found once, in the one pass over the
    // entries that also lays out the steps of the replay: the units dealt
    // round the threads as they first come, in runs of 16 (the memories of
    // one run lie side by side, and two threads writing into one cache line
    // would slow each other down), each unit's steps in its thread's part
    // (the reviews of a year of practice spread over the questions about
    // evenly). The first entry after upTo ends the replay;
    // the identities of those after it are still in the table (known to
    // the journal, not yet reviewed).
    size_t size = 64;
    m_keys.assign(size, 0);
    m_owners.assign(size, -1);
    m_mask = size - 1;
    const int threads = replayThreads(size_t(entries.size()));
    std::vector<std::vector<Step>> parts(static_cast<size_t>(threads));
    for (std::vector<Step>& part : parts)
        part.reserve(size_t(entries.size()) / size_t(threads) * 9 / 8 + 64);
    std::vector<int> partOf; // of each unit
    int units = 0;
    const qsizetype counted = linesUpTo(entries, upTo);
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const JournalEntry& e = entries[k];
        const bool replayed = k < counted;
        const QuestionIdentity identity = e.identity;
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
            partOf.push_back(units / 16 % threads);
            m_owners[at] = units++;
            if (replayed) {
                ++m_first.count;
                m_first.right += e.right;
            }
        }
        if (replayed) {
            const int unit = m_owners[at];
            parts[size_t(partOf[size_t(unit)])].push_back({e.day, unit, e.right});
        }
    }
    m_memories.resize(size_t(units));
    if (choose)
        m_model = (*choose)(*this);
    replay(parts, m_memories.data(), model());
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

namespace {

QList<QuestionMemory> memoriesOf(const QList<QuestionIdentity>& questions,
                                 const JournalMemories& journal, const ReviewEvidence& review) {
    const LearnerModel* model = journal.model();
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
        applyEvidence(memories, has, review, model);
    return memories;
}

} // namespace

QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const JournalMemories& journal,
                                       const ReviewEvidence& review) {
    return memoriesOf(questions, journal, review);
}

QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const QList<JournalEntry>& entries,
                                       const ReviewEvidence& review, QDate upTo,
                                       const LearnerModel& model) {
    return memoriesOf(questions, JournalMemories(entries, upTo, model), review);
}

QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const QList<JournalEntry>& entries,
                                       const ReviewEvidence& review, QDate upTo) {
    return questionMemories(questions, JournalMemories(entries, upTo), review);
}

FirstAnswers firstAnswers(const QList<QuestionIdentity>& questions, const JournalMemories& journal,
                          const ReviewEvidence& review) {
    FirstAnswers out = journal.firstAnswers();
    if (!review.day.isValid() || (journal.upTo().isValid() && review.day > journal.upTo()))
        return out;
    for (qsizetype q = 0; q < questions.size() && q < review.statuses.size(); ++q) {
        const auto status = static_cast<unsigned char>(review.statuses[q]);
        if (status > 4 || journal.find(questions[q]))
            continue;
        ++out.count;
        out.right += status == 0;
    }
    return out;
}

PoolMemory poolMemory(const QList<QuestionIdentity>& questions, const QList<JournalEntry>& entries,
                      const ReviewEvidence& review, QDate upTo, const fsrs::Weights& weights,
                      AnswerReading reading) {
    const JournalMemories journal(entries, upTo, [&](const JournalMemories& read) {
        return learnerModel(weights, firstAnswers(questions, read, review), reading);
    });
    return {*journal.model(), questionMemories(questions, journal, review)};
}

int questionsWithHistory(const QList<QuestionIdentity>& questions,
                         const QList<JournalEntry>& entries) {
    const IdentityIndex index(questions);
    const QList<bool> has = journalled(index, static_cast<int>(questions.size()), entries);
    return static_cast<int>(std::count(has.begin(), has.end(), true));
}

namespace {

// The days whose figures dailyChances gives, among the days of the first
// count entries: all of them, or where there are more than maxDays, the
// first and the last one of each of maxDays equal stretches of the time.
std::vector<bool> chartedDays(const QList<JournalEntry>& entries, qsizetype count, int maxDays) {
    std::vector<QDate> days;
    for (qsizetype k = 0; k < count; ++k)
        if (days.empty() || entries[k].day != days.back())
            days.push_back(entries[k].day);
    std::vector<bool> charted(days.size(), days.size() <= size_t(std::max(maxDays, 1)));
    if (charted.empty() || charted.front())
        return charted;
    const qint64 first = days.front().toJulianDay();
    const qint64 span = days.back().toJulianDay() - first + 1;
    charted.front() = true;
    for (size_t d = 0; d + 1 < days.size(); ++d) {
        // The last day of its stretch: the next day lies in a later one.
        const qint64 here = (days[d].toJulianDay() - first) * maxDays / span;
        const qint64 next = (days[d + 1].toJulianDay() - first) * maxDays / span;
        charted[d] = charted[d] || here != next;
    }
    charted.back() = true;
    return charted;
}

QList<DailyChance> chancesOfEachDay(const QList<QuestionIdentity>& questions,
                                    const QList<QuestionSpan>& groups,
                                    const QList<JournalEntry>& entries,
                                    const ReviewEvidence& review, const LearnerModel* model,
                                    QDate upTo, int maxDays) {
    const IdentityIndex index(questions);
    const int count = static_cast<int>(questions.size());
    const QList<bool> has = journalled(index, count, entries);
    const qsizetype counted = linesUpTo(entries, upTo);
    const std::vector<bool> charted = chartedDays(entries, counted, maxDays);
    QList<QuestionMemory> memories(count);
    bool evidenceDone = !review.day.isValid();
    QList<DailyChance> out;
    size_t dayNumber = 0;
    for (qsizetype k = 0; k < counted; ++dayNumber) {
        const QDate day = entries[k].day;
        if (!evidenceDone && review.day <= day) {
            applyEvidence(memories, has, review, model);
            evidenceDone = true;
        }
        for (; k < counted && entries[k].day == day; ++k)
            index.forEach(entries[k].identity, [&](int q) {
                if (model)
                    memories[q].answer(day, entries[k].right, *model);
                else
                    memories[q].answer(day, entries[k].right);
            });
        if (charted[dayNumber])
            out.append({day, model ? readinessOn(memories, groups, day, *model).chance
                                   : readinessOn(memories, groups, day).chance});
    }
    return out;
}

std::optional<DailyChance> chanceOnDayBefore(const QList<QuestionIdentity>& questions,
                                             const QList<QuestionSpan>& groups,
                                             const QList<JournalEntry>& entries,
                                             const ReviewEvidence& review, QDate day,
                                             const LearnerModel* model) {
    const qsizetype before = linesUpTo(entries, day.addDays(-1));
    if (before == 0)
        return std::nullopt;
    const QDate last = entries[before - 1].day;
    if (!model) {
        const QList<QuestionMemory> memories =
            questionMemories(questions, JournalMemories(entries, last), review);
        return DailyChance{last, readinessOn(memories, groups, last).chance};
    }
    const QList<QuestionMemory> memories =
        questionMemories(questions, JournalMemories(entries, last, *model), review);
    return DailyChance{last, readinessOn(memories, groups, last, *model).chance};
}

} // namespace

QList<DailyChance> dailyChances(const QList<QuestionIdentity>& questions,
                                const QList<QuestionSpan>& groups,
                                const QList<JournalEntry>& entries, const ReviewEvidence& review,
                                QDate upTo, int maxDays) {
    return chancesOfEachDay(questions, groups, entries, review, nullptr, upTo, maxDays);
}

QList<DailyChance> dailyChances(const QList<QuestionIdentity>& questions,
                                const QList<QuestionSpan>& groups,
                                const QList<JournalEntry>& entries, const ReviewEvidence& review,
                                const LearnerModel& model, QDate upTo, int maxDays) {
    return chancesOfEachDay(questions, groups, entries, review, &model, upTo, maxDays);
}

std::optional<DailyChance> chanceBefore(const QList<QuestionIdentity>& questions,
                                        const QList<QuestionSpan>& groups,
                                        const QList<JournalEntry>& entries,
                                        const ReviewEvidence& review, QDate day) {
    return chanceOnDayBefore(questions, groups, entries, review, day, nullptr);
}

std::optional<DailyChance> chanceBefore(const QList<QuestionIdentity>& questions,
                                        const QList<QuestionSpan>& groups,
                                        const QList<JournalEntry>& entries,
                                        const ReviewEvidence& review, QDate day,
                                        const LearnerModel& model) {
    return chanceOnDayBefore(questions, groups, entries, review, day, &model);
}

QList<DailyChance> chancesThrough(QList<DailyChance> history, QDate day, double chanceOnDay) {
    while (!history.isEmpty() && history.constLast().day > day)
        history.removeLast();
    if (!history.isEmpty() && history.constLast().day < day)
        history.append({day, chanceOnDay});
    return history;
}

} // namespace vel
