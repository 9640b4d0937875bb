// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/QuestionHistory.h"

#include "files/BackgroundTask.h"
#include "study/WeightsFit.h"

#include <algorithm>
#include <limits>
#include <QHash>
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
// identity), its grade, and for the check its place among the entries and
// whether it is a drill's.
struct Step {
    QDate day;
    int unit = 0;
    bool right = false;
    bool drill = false;
    qsizetype entry = 0;
};

// The check's part of one thread's replay: the exams before which each of
// its units has been looked at, and its drill answers' bins.
struct CheckPart {
    std::array<int, 5> binAnswers{};
    std::array<double, 5> binChances{};
    std::array<int, 5> binRight{};
};

// Replays each part's steps on their units. The units do not touch each
// other, and each unit's steps are in one part in time order: a part to a
// thread takes the same steps as one pass would. With a check, before each
// step the chance of the unit is taken for the exams that began before it,
// and for a drill answer on a later day than the unit's answer before; the
// exams that began after a unit's last step take its chance at the end.
void replay(const std::vector<std::vector<Step>>& parts, QuestionMemory* memory,
            const LearnerModel* model, ReplayCheck* check, const std::vector<qsizetype>& examStart,
            const std::vector<int>& partOf, const std::vector<int>& weight) {
    std::vector<CheckPart> checkParts(parts.size());
    std::vector<int> cursor(check ? check->units : 0, 0);
    auto run = [&](size_t t) {
        const std::vector<Step>& mine = parts[t];
        // In time order: the reviews of different questions do not wait
        // for each other, and the processor works on several at once.
        if (!model) {
            for (const Step& step : mine)
                memory[step.unit].answer(step.day, step.right);
            return;
        }
        if (!check) {
            for (const Step& step : mine)
                memory[step.unit].answer(step.day, step.right, *model);
            return;
        }
        // Summed here, and handed over at the end: the parts of the
        // threads lie side by side, and each step writing into them would
        // make the threads wait for each other's cache lines.
        CheckPart bins;
        const int exams = int(examStart.size());
        auto look = [&](int unit, qsizetype before) {
            int& at = cursor[size_t(unit)];
            for (; at < exams && examStart[size_t(at)] <= before; ++at)
                check->chances[size_t(unit) * size_t(exams) + size_t(at)] =
                    memory[unit].rightChanceOn(check->exams[at].day, *model);
        };
        for (const Step& step : mine) {
            look(step.unit, step.entry);
            // The chance given a drill answer on a later day than the one
            // before, as the answer is read.
            const double p = memory[step.unit].answer(step.day, step.right, *model);
            const int w = weight[size_t(step.unit)];
            if (step.drill && w > 0 && p >= 0) {
                int b = 0;
                while (b < 4 && p >= ReplayCheck::edges[size_t(b) + 1])
                    ++b;
                bins.binAnswers[size_t(b)] += w;
                bins.binChances[size_t(b)] += w * p;
                bins.binRight[size_t(b)] += w * int(step.right);
            }
        }
        for (size_t unit = 0; unit < partOf.size(); ++unit)
            if (partOf[unit] == int(t))
                look(int(unit), std::numeric_limits<qsizetype>::max());
        checkParts[t] = bins;
    };
    std::vector<BackgroundTask> workers;
    workers.reserve(parts.size());
    for (size_t t = 1; t < parts.size(); ++t)
        workers.emplace_back([&run, t] { run(t); });
    run(0);
    for (BackgroundTask& worker : workers)
        worker.wait();
    if (check && model)
        for (const CheckPart& part : checkParts)
            for (size_t b = 0; b < 5; ++b) {
                check->binAnswers[b] += part.binAnswers[b];
                check->binChances[b] += part.binChances[b];
                check->binRight[b] += part.binRight[b];
            }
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
                                 const ModelChoice& choose, ReplayCheck* check)
    : m_upTo(upTo) {
    build(entries, &choose, check);
}

void JournalMemories::build(const QList<JournalEntry>& entries, const ModelChoice* choose,
                            ReplayCheck* check) {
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
    // The check's exams, by the place of their first line.
    QHash<int, int> examAt;
    std::vector<qsizetype> examStart;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const JournalEntry& e = entries[k];
        const bool replayed = k < counted;
        if (check && replayed && e.exam != 0) {
            auto at = examAt.constFind(e.exam);
            if (at == examAt.cend()) {
                at = examAt.insert(e.exam, int(check->exams.size()));
                check->exams.append({e.exam, e.day, 0, 0});
                examStart.push_back(k);
            }
            ReplayCheck::Exam& x = check->exams[*at];
            ++x.answered;
            x.right += e.right;
        }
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
            parts[size_t(partOf[size_t(unit)])].push_back({e.day, unit, e.right, e.exam == 0, k});
        }
    }
    m_memories.resize(size_t(units));
    if (choose)
        m_model = (*choose)(*this);
    std::vector<int> weight;
    if (check) {
        // The latest exams only, by their first line.
        const qsizetype drop = std::max<qsizetype>(0, check->exams.size() - check->mostExams);
        check->exams.remove(0, drop);
        examStart.erase(examStart.begin(), examStart.begin() + drop);
        check->units = size_t(units);
        check->chances.assign(size_t(check->exams.size()) * size_t(units), 0.0);
        weight.assign(size_t(units), 0);
        for (size_t k = 0; k < m_keys.size(); ++k)
            if (m_owners[k] >= 0 && check->questionsOf)
                weight[size_t(m_owners[k])] = check->questionsOf(m_keys[k]);
    }
    replay(parts, m_memories.data(), model(), check, examStart, partOf, weight);
}

int JournalMemories::unit(QuestionIdentity identity) const {
    if (m_owners.empty())
        return -1;
    return m_owners[place(identity)];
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
                      AnswerReading reading, ReplayCheck* check) {
    const IdentityIndex index(questions);
    if (check)
        check->questionsOf = [&index](QuestionIdentity identity) {
            int n = 0;
            index.forEach(identity, [&n](int) { ++n; });
            return n;
        };
    const JournalMemories journal(
        entries, upTo,
        [&](const JournalMemories& read) {
            return learnerModel(weights, firstAnswers(questions, read, review), reading);
        },
        check);
    PoolMemory out{*journal.model(), questionMemories(questions, journal, review), {}};
    out.units.reserve(questions.size());
    for (const QuestionIdentity identity : questions)
        out.units.append(journal.unit(identity));
    if (check)
        check->questionsOf = nullptr;
    return out;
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
    const size_t chartedCount = size_t(std::count(charted.begin(), charted.end(), true));
    // A group's chance rests on its own questions alone: the groups are
    // replayed in parts side by side, each part's questions answered in
    // their own memories, and each charted day's chance worked out from
    // the chances of all the groups, as readinessOn works it out.
    const int threads = std::min<int>(replayThreads(size_t(counted)), int(groups.size()));
    const size_t parts = size_t(std::max(threads, 1));
    std::vector<std::vector<double>> groupChances(chartedCount,
                                                  std::vector<double>(size_t(groups.size())));
    std::vector<QDate> days(chartedCount);
    auto run = [&](size_t part) {
        const qsizetype firstGroup = groups.size() * qsizetype(part) / qsizetype(parts);
        const qsizetype endGroup = groups.size() * qsizetype(part + 1) / qsizetype(parts);
        std::vector<char> mine(size_t(count), 0);
        for (qsizetype g = firstGroup; g < endGroup; ++g)
            for (int q = std::max(groups[g].first, 0); q < std::min(groups[g].end, count); ++q)
                mine[size_t(q)] = 1;
        QList<QuestionMemory> memories(count);
        bool evidenceDone = !review.day.isValid();
        size_t dayNumber = 0;
        size_t chartedNumber = 0;
        for (qsizetype k = 0; k < counted; ++dayNumber) {
            const QDate day = entries[k].day;
            if (!evidenceDone && review.day <= day) {
                applyEvidence(memories, has, review, model);
                evidenceDone = true;
            }
            for (; k < counted && entries[k].day == day; ++k)
                index.forEach(entries[k].identity, [&](int q) {
                    if (!mine[size_t(q)])
                        return;
                    if (model)
                        memories[q].answer(day, entries[k].right, *model);
                    else
                        memories[q].answer(day, entries[k].right);
                });
            if (!charted[dayNumber])
                continue;
            std::vector<double>& chances = groupChances[chartedNumber];
            for (qsizetype g = firstGroup; g < endGroup; ++g)
                chances[size_t(g)] = model ? groupChanceOn(memories, groups[g], day, *model)
                                           : groupChanceOn(memories, groups[g], day);
            if (part == 0)
                days[chartedNumber] = day;
            ++chartedNumber;
        }
    };
    {
        std::vector<BackgroundTask> workers;
        workers.reserve(parts);
        for (size_t t = 1; t < parts; ++t)
            workers.emplace_back([&run, t] { run(t); });
        run(0);
    }
    QList<DailyChance> out;
    out.reserve(qsizetype(chartedCount));
    for (size_t d = 0; d < chartedCount; ++d)
        out.append(
            {days[d],
             examOdds(QList<double>(groupChances[d].begin(), groupChances[d].end())).chance});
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
