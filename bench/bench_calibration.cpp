// SPDX-License-Identifier: GPL-3.0-or-later
// How honest Velmora's predictions are: simulated learners, whose true
// memory is known, practise the Technician pool in force (35 groups, 409
// questions) by Velmora's own drill rules (session/Session.h: the drill
// choice, a missed question coming back four on, the practice exam's draw),
// and what Velmora predicts from their journals is scored against what they
// then do and against the truth.
//
//  - Later answers: the model as it stood at the split (fitted on the
//    answers of the first three fifths of the study days) predicts every
//    answer after it that is its question's first of the day, from the
//    answers before that day: log loss, the binned error (the root mean
//    square of predicted minus observed over ten bins of the prediction,
//    weighted by their answers) and the expected calibration error (the
//    same with the absolute difference), beside the learner's own average
//    rate of right answers before the split used as a constant.
//  - The exam: 1 to 10 days after the last study day, the chance of passing
//    and the expected score from the whole journal against the truth (the
//    exact chance from each question's true chance of a right answer):
//    root mean square error and mean bias.
//
// Each kind of learner and each prior (the share of the pool known before
// the first answer) has a line, today's model beside the new one from the
// same run. A second table measures every way of reading an answer
// (study/LearnerModel.h), each with the default weights and with the fit,
// on the same learners: what study/DESIGN.md chose by. Last, the time of a
// fit of 4,000 answers.
//
//   velmora_bench_calibration [LEARNERS_PER_LINE]   (default 16)
//   velmora_bench_calibration --journal KIND PRIOR SEED FILE
//
// The second form writes the journal of one simulated learner (KIND 0 to 3
// in the order of the table, PRIOR in percent): the fixtures of the fit's
// tests were made so.

#include "format/Journal.h"
#include "session/Session.h"
#include "study/LearnerModel.h"
#include "study/Memory.h"
#include "study/QuestionHistory.h"
#include "study/Readiness.h"
#include "study/WeightsFit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <random>
#include <thread>
#include <vector>

using namespace vel;

namespace {

// The Technician pool in force (2026-2030): the questions of its 35 groups.
constexpr int technicianGroups[] = {11, 12, 11, 12, 11, 11, 11, 14, 12, 12, 12, 11,
                                    12, 11, 11, 13, 12, 14, 11, 12, 12, 11, 11, 11,
                                    11, 11, 12, 12, 11, 12, 11, 12, 12, 11, 13};

struct Pool {
    int questions = 0;
    QList<QuestionSpan> groups;
    Pool() {
        for (int size : technicianGroups) {
            groups.append({questions, questions + size});
            questions += size;
        }
    }
};
const Pool& technician() {
    static const Pool pool;
    return pool;
}

enum class Curve { Fsrs, Exponential, Power };
struct Kind {
    const char* name;
    Curve curve;
    bool sitsExams;
};
constexpr Kind kinds[] = {
    {"FSRS-6 memory", Curve::Fsrs, false},
    {"exponential forgetting", Curve::Exponential, false},
    {"power forgetting, decay 1", Curve::Power, false},
    {"FSRS-6, weekly practice exams", Curve::Fsrs, true},
};
constexpr double priors[] = {0.0, 0.25, 0.5};

double uniform(std::mt19937_64& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

bool chance(std::mt19937_64& random, double p) {
    return uniform(random, 0, 1) < p;
}

// A learner's true memory of every question, on a clock in days (day 0
// begins at midnight UTC of the first study day).
class Learner {
public:
    Learner(const Kind& kind, double prior, quint64 seed)
        : m_kind(kind), m_random(seed), m_truth(trueWeights(m_random)) {
        const int n = technician().questions;
        m_memory.resize(size_t(n));
        m_ease.resize(size_t(n));
        m_growth = uniform(m_random, 2.0, 5.0);
        m_firstStability = uniform(m_random, 0.3, 1.5);
        for (int q = 0; q < n; ++q) {
            m_ease[size_t(q)] = std::exp(std::normal_distribution<double>(0, 0.5)(m_random));
            if (chance(m_random, prior)) {
                Memory& m = m_memory[size_t(q)];
                m.has = true;
                m.stability =
                    std::exp(std::normal_distribution<double>(std::log(40.0), 0.7)(m_random));
                m.difficulty = 4;
                m.last = -uniform(m_random, 20, 300);
            }
        }
    }

    // The true chance of recall at a time.
    double recallAt(int q, double time) const {
        const Memory& m = m_memory[size_t(q)];
        if (!m.has)
            return 0;
        const double t = std::max(0.0, time - m.last);
        switch (m_kind.curve) {
        case Curve::Fsrs:
            return m_truth.recall(m.stability, t);
        case Curve::Exponential:
            return std::pow(0.9, t / m.stability);
        case Curve::Power:
            return 1.0 / (1.0 + t / (9.0 * m.stability));
        }
        return 0;
    }
    double rightChanceAt(int q, double time) const {
        const double r = recallAt(q, time);
        return r + (1 - r) * guess;
    }

    // An answer at a time: right by recall or by a guess. The learner is
    // then shown the right answer (at once in a drill, at the end in an
    // exam: learn() then).
    struct Outcome {
        bool right;
        bool recalled;
    };
    Outcome answer(int q, double time) {
        const bool recalled = chance(m_random, recallAt(q, time));
        return {recalled || chance(m_random, guess), recalled};
    }
    void learn(int q, double time, bool recalled) {
        Memory& m = m_memory[size_t(q)];
        const double ease = m_ease[size_t(q)];
        if (m_kind.curve == Curve::Fsrs) {
            const int days = int(std::floor(time) - std::floor(m.last));
            fsrs::StateOf<double> s{m.stability, m.difficulty};
            const fsrs::Grade grade = recalled ? fsrs::Grade::Good : fsrs::Grade::Again;
            s = m.has ? m_truth.next(s, days, grade) : m_truth.first(grade);
            // Questions differ in how well they stick.
            m.stability = std::clamp(s.stability * (m.has ? 1.0 : ease), 0.001, 36500.0);
            m.difficulty = s.difficulty;
        } else if (recalled) {
            const double r = recallAt(q, time);
            m.stability *= 1.0 + m_growth * ease * std::pow(m.stability, -0.15) *
                                     (std::exp(1.2 * (1.0 - r)) - 1.0);
        } else {
            m.stability = std::max(m_firstStability * ease, 0.2 * (m.has ? m.stability : 0.0));
        }
        m.has = true;
        m.last = time;
    }

    static constexpr double guess = 0.25;

private:
    struct Memory {
        bool has = false;
        double stability = 0;
        double difficulty = 5;
        double last = 0;
    };
    // FSRS-6 with weights of the learner's own about the defaults.
    static fsrs::Formulas<double> trueWeights(std::mt19937_64& random) {
        fsrs::Weights w = fsrs::defaultWeights;
        w[0] *= uniform(random, 0.5, 3.0);
        w[2] *= uniform(random, 0.5, 2.0);
        w[8] += uniform(random, -0.4, 0.3);
        w[11] *= uniform(random, 0.6, 1.5);
        w[20] = uniform(random, 0.1, 0.4);
        return fsrs::Formulas<double>(w);
    }

    Kind m_kind;
    std::mt19937_64 m_random;
    fsrs::Formulas<double> m_truth;
    std::vector<Memory> m_memory;
    std::vector<double> m_ease;
    double m_growth = 3;
    double m_firstStability = 1;
};

QuestionIdentity identityOf(int q) {
    quint64 x = quint64(q + 1) * 0x9e3779b97f4a7c15ULL;
    return x ^ (x >> 29);
}

int questionOfIdentity(QuestionIdentity id) {
    static const QHash<QuestionIdentity, int> questions = [] {
        QHash<QuestionIdentity, int> out;
        for (int q = 0; q < technician().questions; ++q)
            out.insert(identityOf(q), q);
        return out;
    }();
    return questions.value(id, -1);
}

const QDate firstDay(2026, 3, 2);
constexpr qint64 firstDaySeconds = 1772409600; // 2026-03-02T00:00:00Z

// One simulated course of study: the journal, and the truth on each exam day.
struct Course {
    QList<JournalEntry> entries;
    int studyDays = 0; // the last study day is studyDays - 1
    int splitDay = 0;  // the later answers begin on it
    struct ExamDay {
        QDate day;
        double chance = 0;   // of passing
        double expected = 0; // score
    };
    QList<ExamDay> exams; // 1 to 10 days after the last study day
};

Course simulate(const Kind& kind, double prior, quint64 seed, int studyDays = 0) {
    const Pool& pool = technician();
    Learner learner(kind, prior, seed);
    std::mt19937_64 random(seed ^ 0x5151);
    Course c;
    c.studyDays = int(uniform(random, 21, 50));
    if (studyDays > 0)
        c.studyDays = studyDays;
    c.splitDay = c.studyDays * 3 / 5;
    // Velmora's memory of each question, at the defaults as today, for the
    // drill choice.
    std::vector<QuestionMemory> seen(size_t(pool.questions));
    std::vector<bool> lastWrong(size_t(pool.questions), false);
    int examNumber = 0;
    auto record = [&](int q, double time, bool right, int exam) {
        JournalEntry e;
        e.time = firstDaySeconds + qint64(std::floor(time * 86400));
        e.day = firstDay.addDays(qint64(std::floor(time)));
        e.identity = identityOf(q);
        e.exam = exam;
        e.answer = right ? 1 : 2;
        e.right = right;
        c.entries.append(e);
        seen[size_t(q)].answer(e.day, right);
        lastWrong[size_t(q)] = !right;
    };
    for (int day = 0; day < c.studyDays; ++day) {
        if (day > 0 && !chance(random, 0.85))
            continue;
        double time = day + 18.0 / 24 + uniform(random, 0, 2.0 / 24);
        const QDate today = firstDay.addDays(day);
        if (kind.sitsExams && day % 7 == 3) {
            const QList<int> drawn = practice::drawExam(pool.groups, seed + quint64(day));
            ++examNumber;
            QList<Learner::Outcome> outcomes;
            for (int q : drawn) {
                outcomes.append(learner.answer(q, time));
                record(q, time, outcomes.last().right, examNumber);
                time += 60.0 / 86400;
            }
            // The result page shows the missed questions' right answers;
            // every answer is seen again there.
            for (qsizetype k = 0; k < drawn.size(); ++k)
                learner.learn(drawn[k], time, outcomes[k].recalled);
            time += 600.0 / 86400;
        }
        const int sessions = 1 + int(uniform(random, 0, 2.6));
        for (int s = 0; s < sessions; ++s) {
            QList<practice::DrillInput> inputs;
            for (int q = 0; q < pool.questions; ++q) {
                practice::DrillInput in;
                if (seen[size_t(q)].reviewed())
                    in.due = seen[size_t(q)].due();
                in.missed = lastWrong[size_t(q)];
                inputs.append(in);
            }
            practice::Drill drill(practice::chooseDrill(inputs, today, 20));
            while (!drill.atEnd()) {
                const int q = drill.shown().question;
                const Learner::Outcome o = learner.answer(q, time);
                record(q, time, o.right, 0);
                learner.learn(q, time, o.recalled);
                drill.grade(o.right ? 1 : 2, 1);
                drill.next();
                time += 40.0 / 86400;
            }
            time += 1.0 / 24;
        }
    }
    // The truth on each exam day, at ten in the morning.
    for (int offset = 1; offset <= 10; ++offset) {
        const int day = c.studyDays - 1 + offset;
        QList<double> groupChances;
        for (const QuestionSpan& g : pool.groups) {
            double sum = 0;
            for (int q = g.first; q < g.end; ++q)
                sum += learner.rightChanceAt(q, day + 10.0 / 24);
            groupChances.append(sum / g.size());
        }
        const ExamOdds odds = examOdds(groupChances);
        c.exams.append({firstDay.addDays(day), odds.chance, odds.expected});
    }
    return c;
}

// A way to predict: today's model, or a reading of the answers with the
// default weights or a fit.
struct Way {
    const char* name;
    bool today;
    AnswerReading reading;
    bool fit;
};
const Way todayWay{"today", true, AnswerReading::Posterior, false};
const Way newWay{"new", false, AnswerReading::Posterior, true};
const Way alternatives[] = {
    {"posterior, geometric", false, AnswerReading::Posterior, false},
    {"posterior, geometric, fit", false, AnswerReading::Posterior, true},
    {"posterior, arithmetic", false, AnswerReading::PosteriorMean, false},
    {"posterior, arithmetic, fit", false, AnswerReading::PosteriorMean, true},
    {"right is recall", false, AnswerReading::RightIsRecall, false},
    {"right is recall, fit", false, AnswerReading::RightIsRecall, true},
    {"recall is right", false, AnswerReading::RecallIsRight, false},
    {"recall is right, fit", false, AnswerReading::RecallIsRight, true},
};

// The model of a way from the answers before a day.
LearnerModel modelBefore(const Way& way, const QList<JournalEntry>& entries, QDate before) {
    if (!way.fit) {
        FitOptions o;
        o.reading = way.reading;
        o.before = before;
        o.iterations = 1;
        // The first answers alone: a fit of one step is not kept unless it
        // is checked better, so take its counts and the defaults.
        WeightsFit f = fitWeights(entries, o);
        return learnerModel(fsrs::defaultWeights, f.firstAnswers, way.reading);
    }
    FitOptions o;
    o.reading = way.reading;
    o.before = before;
    const WeightsFit f = fitWeights(entries, o);
    return learnerModel(f.weights, f.firstAnswers, way.reading);
}

struct Scores {
    std::vector<double> predicted;
    std::vector<char> observed;
    double baselineRate = 0; // right answers before the split, of the same kind
    std::vector<double> chanceError, expectedError;
};

Scores score(const Course& c, const Way& way) {
    const Pool& pool = technician();
    Scores out;
    const QDate split = firstDay.addDays(c.splitDay);
    const LearnerModel model = modelBefore(way, c.entries, split);
    std::vector<QuestionMemory> memory(size_t(pool.questions));
    std::vector<QDate> lastDay(size_t(pool.questions));
    int right = 0, count = 0;
    std::vector<int> questions;
    questions.reserve(size_t(c.entries.size()));
    for (const JournalEntry& e : c.entries)
        questions.push_back(questionOfIdentity(e.identity));
    for (qsizetype k = 0; k < c.entries.size(); ++k) {
        const JournalEntry& e = c.entries[k];
        const size_t q = size_t(questions[size_t(k)]);
        const bool firstOfDay = lastDay[q] != e.day;
        if (firstOfDay) {
            if (e.day < split) {
                ++count;
                right += e.right;
            } else {
                const double p = way.today
                                     ? (memory[q].reviewed() ? memory[q].examChanceOn(e.day) : 0.25)
                                     : memory[q].rightChanceOn(e.day, model);
                out.predicted.push_back(p);
                out.observed.push_back(e.right);
            }
        }
        lastDay[q] = e.day;
        if (way.today)
            memory[q].answer(e.day, e.right);
        else
            memory[q].answer(e.day, e.right, model);
    }
    out.baselineRate = count > 0 ? double(right) / count : 0.5;

    // The exam days, from the whole journal.
    const LearnerModel final =
        modelBefore(way, c.entries, firstDay.addDays(c.studyDays)); // every answer
    QList<QuestionMemory> memories;
    QList<QuestionIdentity> identities;
    for (int q = 0; q < pool.questions; ++q)
        identities.append(identityOf(q));
    memories = way.today ? questionMemories(identities, c.entries, {}, QDate())
                         : questionMemories(identities, c.entries, {}, QDate(), final);
    for (const Course::ExamDay& x : c.exams) {
        const ExamOdds odds = way.today ? readinessOn(memories, pool.groups, x.day)
                                        : readinessOn(memories, pool.groups, x.day, final);
        out.chanceError.push_back(odds.chance - x.chance);
        out.expectedError.push_back(odds.expected - x.expected);
    }
    return out;
}

struct Figures {
    double logLoss = 0, baseline = 0, binned = 0, ece = 0;
    double chanceRms = 0, chanceBias = 0, expectedRms = 0;
    int answers = 0;
};

double logLoss(double p, bool y) {
    p = std::clamp(p, 1e-6, 1 - 1e-6);
    return y ? -std::log(p) : -std::log(1 - p);
}

Figures figures(const std::vector<Scores>& all) {
    Figures f;
    double bins[10][3] = {};
    int n = 0, exams = 0;
    for (const Scores& s : all) {
        for (size_t k = 0; k < s.predicted.size(); ++k) {
            f.logLoss += logLoss(s.predicted[k], s.observed[k]);
            f.baseline += logLoss(s.baselineRate, s.observed[k]);
            const int b = std::clamp(int(s.predicted[k] * 10), 0, 9);
            bins[b][0] += 1;
            bins[b][1] += s.predicted[k];
            bins[b][2] += s.observed[k];
            ++n;
        }
        for (size_t k = 0; k < s.chanceError.size(); ++k) {
            f.chanceRms += s.chanceError[k] * s.chanceError[k];
            f.chanceBias += s.chanceError[k];
            f.expectedRms += s.expectedError[k] * s.expectedError[k];
            ++exams;
        }
    }
    for (const auto& b : bins) {
        if (b[0] == 0)
            continue;
        const double d = (b[1] - b[2]) / b[0];
        f.binned += b[0] * d * d;
        f.ece += std::abs(b[1] - b[2]);
    }
    f.answers = n;
    if (n > 0) {
        f.logLoss /= n;
        f.baseline /= n;
        f.binned = std::sqrt(f.binned / n);
        f.ece /= n;
    }
    if (exams > 0) {
        f.chanceRms = std::sqrt(f.chanceRms / exams);
        f.chanceBias /= exams;
        f.expectedRms = std::sqrt(f.expectedRms / exams);
    }
    return f;
}

// Runs work(k) for k in [0, count) on every core.
template <typename Work> void onEveryCore(int count, Work work) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int t = 0; t < std::min(cores, count); ++t)
        threads.emplace_back([&] {
            for (int k; (k = next++) < count;)
                work(k);
        });
    for (std::thread& t : threads)
        t.join();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--journal") {
        const int kind = std::clamp(std::atoi(argv[2]), 0, int(std::size(kinds)) - 1);
        const Course c = simulate(kinds[kind], std::atoi(argv[3]) / 100.0,
                                  quint64(std::strtoull(argv[4], nullptr, 10)));
        QFile file(QString::fromLocal8Bit(argv[5]));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (JournalEntry e : c.entries) {
            e.setId("Q" + QByteArray::number(questionOfIdentity(e.identity)));
            file.write(journalLine(e));
        }
        return 0;
    }
    const int perLine = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;
    QElapsedTimer clock;
    clock.start();

    struct Line {
        const Kind* kind;
        double prior;
        std::vector<Course> courses;
    };
    std::vector<Line> lines;
    for (const Kind& kind : kinds)
        for (double prior : priors)
            lines.push_back({&kind, prior, {}});
    for (size_t l = 0; l < lines.size(); ++l) {
        lines[l].courses.resize(size_t(perLine));
        onEveryCore(perLine, [&](int k) {
            lines[l].courses[size_t(k)] =
                simulate(*lines[l].kind, lines[l].prior, quint64(l) * 1000 + quint64(k) + 1);
        });
    }

    std::printf("Calibration on simulated learners: %d a line, Technician pool (409 questions)\n"
                "later answers: log loss (baseline: the learner's own rate), binned error, ECE;\n"
                "exam 1-10 days after the last study day: chance of passing RMS and bias, "
                "expected score RMS\n\n",
                perLine);
    std::printf("%-30s %5s | %-21s %7s | %-13s | %-13s | %-13s | %-15s | %-11s\n", "learner",
                "prior", "log loss today/new", "base", "binned t/n", "ECE t/n", "pass RMS t/n",
                "pass bias t/n", "score RMS");
    bool met = true;
    Figures allToday, allNew;
    std::vector<Scores> everyToday, everyNew;
    for (Line& line : lines) {
        std::vector<Scores> today(static_cast<size_t>(perLine));
        std::vector<Scores> fresh(static_cast<size_t>(perLine));
        onEveryCore(perLine * 2, [&](int k) {
            const Course& c = line.courses[size_t(k / 2)];
            if (k % 2 == 0)
                today[size_t(k / 2)] = score(c, todayWay);
            else
                fresh[size_t(k / 2)] = score(c, newWay);
        });
        everyToday.insert(everyToday.end(), today.begin(), today.end());
        everyNew.insert(everyNew.end(), fresh.begin(), fresh.end());
        const Figures t = figures(today), n = figures(fresh);
        const bool lineMet = n.logLoss < n.baseline && n.chanceRms <= 0.04 &&
                             std::abs(n.chanceBias) <= 0.02 && n.expectedRms <= 1.0;
        met = met && lineMet;
        std::printf("%-30s %4.0f%% | %.3f / %.3f %9s %.3f | %.3f / %.3f | %.3f / %.3f | "
                    "%.3f / %.3f | %+.3f / %+.3f | %.2f / %.2f %s\n",
                    line.kind->name, 100 * line.prior, t.logLoss, n.logLoss, "", n.baseline,
                    t.binned, n.binned, t.ece, n.ece, t.chanceRms, n.chanceRms, t.chanceBias,
                    n.chanceBias, t.expectedRms, n.expectedRms, lineMet ? "met" : "NOT MET");
    }
    allToday = figures(everyToday);
    allNew = figures(everyNew);
    std::printf("%-30s %5s | %.3f / %.3f %9s %.3f | %.3f / %.3f | %.3f / %.3f | %.3f / %.3f | "
                "%+.3f / %+.3f | %.2f / %.2f\n",
                "all", "", allToday.logLoss, allNew.logLoss, "", allNew.baseline, allToday.binned,
                allNew.binned, allToday.ece, allNew.ece, allToday.chanceRms, allNew.chanceRms,
                allToday.chanceBias, allNew.chanceBias, allToday.expectedRms, allNew.expectedRms);
    std::printf("\nGoals: log loss below the baseline, pass RMS <= 0.04, |bias| <= 0.02, score "
                "RMS <= 1, on every line: %s\n",
                met ? "met" : "NOT MET");

    // Every way of reading an answer, on the first learners of every line.
    const int few = std::max(1, perLine / 2);
    std::printf("\nWays of reading an answer (%d learners a line, every line):\n", few);
    std::printf("%-28s | %-8s %-8s %-8s | %-8s %-8s %-8s\n", "way", "log loss", "binned", "ECE",
                "pass RMS", "bias", "score");
    for (const Way& way : alternatives) {
        std::vector<Scores> all(lines.size() * size_t(few));
        onEveryCore(int(all.size()), [&](int k) {
            all[size_t(k)] = score(lines[size_t(k / few)].courses[size_t(k % few)], way);
        });
        const Figures f = figures(all);
        std::printf("%-28s | %.4f   %.4f   %.4f   | %.4f   %+.4f  %.3f\n", way.name, f.logLoss,
                    f.binned, f.ece, f.chanceRms, f.chanceBias, f.expectedRms);
    }

    // A fit of 4,000 answers: the first 4,000 of a learner of some months.
    QList<JournalEntry> four;
    for (int days = 120; four.size() < 4000 && days <= 720; days += 60)
        four = simulate(kinds[1], 0.25, 4000, days).entries;
    four = four.mid(0, 4000);
    std::vector<double> times;
    WeightsFit fit;
    for (int k = 0; k < 5; ++k) {
        QElapsedTimer t;
        t.start();
        fit = fitWeights(four);
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    std::printf("\nA fit of %lld answers: %.3f s (median of 5; goal: at most 1 s on 2 cores) %s\n"
                "  %s\n",
                static_cast<long long>(four.size()), times[2], times[2] <= 1.0 ? "met" : "NOT MET",
                qPrintable(fitOutcomeText(fit)));
    std::printf("\n%.1f s in all\n", double(clock.elapsed()) / 1000);
    return 0;
}
