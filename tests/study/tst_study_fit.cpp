// SPDX-License-Identifier: GPL-3.0-or-later
// The fit of the learner's weights and the file that keeps it.
//
// The reference: FSRS's published optimiser as the npm package
// @open-spaced-repetition/binding 0.5.0 builds it, run once on the journals
// in data/ (three simulated learners of bench/bench_calibration.cpp:
// "--journal 0 0 101", "--journal 1 25 202", "--journal 2 50 303") and its
// figures kept here. Each journal's answers were made FSRS items, one per
// answer on a later day than its question's answer before, with every
// answer before it as its history (Good for right, Again for wrong, the
// days between them as delta_t), in the order of the journal's lines (the
// optimiser weighs later items more); the day at three fifths of the
// journal's days splits them. computeParameters (enableShortTerm true, the
// other options at their defaults) fitted the weights on the items before
// the split day. On the items from it on, the log loss of those weights and
// of the defaults is the mean over the items, each given to FSRS.evaluate
// on its own (as 20 copies: it refuses fewer), for a list of them to
// evaluate is weighed by their order. Velmora's model read the same way (a
// right answer as a recall, P(right) = R) must find the same two log losses
// from the same answers, and its own fit of the answers before the split
// day must predict the later ones no worse than the optimiser's.

#include "files/FileIO.h"
#include "study/FitFile.h"
#include "study/WeightsFit.h"
#include "support/JournalAnswers.h"

#include <cerrno>
#include <cmath>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace vel;

namespace {

QList<JournalEntry> fixture(const QString& name) {
    QFile file(QStringLiteral(VELMORA_STUDY_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    JournalRead read;
    read.files.append({name, true, QString(), false});
    parseJournal(file.readAll(), 0, read);
    return read.entries;
}

// The day at three fifths of the days the journal has answers on.
QDate splitDay(const QList<JournalEntry>& entries) {
    std::set<QDate> days;
    for (const JournalEntry& e : entries)
        days.insert(e.day);
    auto at = days.begin();
    std::advance(at, qsizetype(days.size() * 3 / 5));
    return *at;
}

bool allFinite(const WeightsFit& fit) {
    for (double w : fit.weights)
        if (!std::isfinite(w))
            return false;
    return std::isfinite(fit.fitLoss) && std::isfinite(fit.checkLoss) &&
           std::isfinite(fit.defaultLoss);
}

// A learner of 40 questions over the days, right with a chance that falls
// with the days since the question's answer before.
QList<JournalEntry> practice(int days, int perDay, quint32 seed, double rightShare = -1) {
    QRandomGenerator random(seed);
    QList<JournalEntry> out;
    QList<QDate> last(40);
    const QDate first(2026, 3, 1);
    for (int d = 0; d < days; ++d) {
        for (int k = 0; k < perDay; ++k) {
            const int q = int(random.bounded(40));
            const QDate day = first.addDays(d);
            const qint64 gap = last[q].isValid() ? last[q].daysTo(day) : 30;
            const double p =
                rightShare >= 0 ? rightShare : 0.95 * std::exp(-qMin<qint64>(gap, 30) / 12.0);
            out.append(test::journalAnswer(quint64(q) * 0x9e3779b97f4a7c15ULL + 1, day,
                                           random.generateDouble() < p, 0, k * 30));
            last[q] = day;
        }
    }
    return out;
}

// A fit of a few steps: the file's tests need a fit, not a good one.
FitOptions quick() {
    FitOptions options;
    options.iterations = 4;
    return options;
}

} // namespace

Q_DECLARE_METATYPE(QList<JournalEntry>)

class TestStudyFit : public QObject {
    Q_OBJECT
private slots:
    void matchesTheOptimiser_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QDate>("split");
        QTest::addColumn<int>("fitted");
        QTest::addColumn<int>("checked");
        QTest::addColumn<QList<double>>("weights");
        QTest::addColumn<double>("fitLoss");
        QTest::addColumn<double>("defaultLoss");
        QTest::newRow("FSRS-6 memory")
            << "fsrs-memory.journal" << QDate(2026, 3, 28) << 550 << 407
            << QList<double>{0.7378787994384766,   0.7378787994384766,    0.7378787994384766,
                             0.7378787398338318,   6.525457382202148,     0.7365446090698242,
                             3.1147210597991943,   0.0010414202697575092, 1.726072907447815,
                             0.11061292141675949,  0.6463566422462463,    1.4982831478118896,
                             0.04925600439310074,  0.27453669905662537,   1.6553126573562622,
                             0.6014000177383423,   1.8729000091552734,    0.5572232604026794,
                             0.026247486472129822, 0.0843314528465271,    0.1905597746372223}
            << 0.4243838820945133 << 0.4209785770249601;
        QTest::newRow("exponential forgetting, a quarter known")
            << "exponential-forgetting.journal" << QDate(2026, 3, 17) << 305 << 287
            << QList<double>{0.7902413010597229,  0.7908392548561096,   0.7912551164627075,
                             0.791609525680542,   6.47995138168335,     0.8217105269432068,
                             2.980764150619507,   0.055083923041820526, 1.7700743675231934,
                             0.17439506947994232, 0.6920561194419861,   1.499658226966858,
                             0.06889220327138901, 0.30044010281562805,  1.6604321002960205,
                             0.6014000177383423,  1.8729000091552734,   0.5285908579826355,
                             0.08174332231283188, 0.059711381793022156, 0.10000000149011612}
            << 0.3616370138702492 << 0.3660066929947624;
        QTest::newRow("power forgetting, half known")
            << "power-forgetting.journal" << QDate(2026, 3, 19) << 244 << 172
            << QList<double>{0.43225741386413574, 2.5665738582611084,    8.85009765625,
                             25.4038028717041,    6.467130184173584,     0.8416593074798584,
                             3.0153582096099854,  0.0010000000474974513, 1.795122742652893,
                             0.16344957053661346, 0.718113362789154,     1.4810270071029663,
                             0.06701867282390594, 0.25950348377227783,   1.6517947912216187,
                             0.6014000177383423,  1.8729000091552734,    0.547741711139679,
                             0.08604764938354492, 0.06563171744346619,   0.10000000149011612}
            << 0.3387817616985981 << 0.34990401540038196;
    }
    void matchesTheOptimiser() {
        QFETCH(QString, file);
        QFETCH(QDate, split);
        QFETCH(int, fitted);
        QFETCH(int, checked);
        QFETCH(QList<double>, weights);
        QFETCH(double, fitLoss);
        QFETCH(double, defaultLoss);
        const QList<JournalEntry> entries = fixture(file);
        QVERIFY(!entries.isEmpty());
        QCOMPARE(splitDay(entries), split);
        LearnerModel model;
        model.reading = AnswerReading::RecallIsRight;
        int count = 0;
        laterAnswersLogLoss(entries, model, QDate(), split, &count);
        QCOMPARE(count, fitted);
        // The defaults and the optimiser's weights, on the later answers:
        // its figures are of 32-bit numbers.
        const double atDefaults = laterAnswersLogLoss(entries, model, split, QDate(), &count);
        QCOMPARE(count, checked);
        QVERIFY2(std::abs(atDefaults - defaultLoss) < 1e-6, QByteArray::number(atDefaults, 'g', 9));
        fsrs::Weights theirs;
        std::copy(weights.begin(), weights.end(), theirs.begin());
        model.parameters = fsrs::Parameters(theirs);
        const double atTheirs = laterAnswersLogLoss(entries, model, split, QDate());
        QVERIFY2(std::abs(atTheirs - fitLoss) < 1e-4, QByteArray::number(atTheirs, 'g', 9));

        // Velmora's fit of the same answers, read the same way.
        FitOptions options;
        options.reading = AnswerReading::RecallIsRight;
        options.before = split;
        const WeightsFit fit = fitWeights(entries, options);
        QVERIFY(allFinite(fit));
        model.parameters = fsrs::Parameters(fit.weights);
        const double atOurs = laterAnswersLogLoss(entries, model, split, QDate());
        const QByteArray figures = QByteArray::number(atOurs, 'g', 6) + " against " +
                                   QByteArray::number(fitLoss, 'g', 6) + ": " +
                                   fitOutcomeText(fit).toUtf8();
        qInfo("%s", figures.constData());
        // No worse, but for the optimiser's own rounding: its figures are
        // of 32-bit numbers, and its weights give Velmora's replay its log
        // loss within 1e-4 (above).
        QVERIFY2(atOurs <= fitLoss + 1e-4, figures.constData());
    }

    // Journals that cannot support a fit, or that hold little: never a
    // figure that is not a number, the defaults where there is too little.
    void hostileJournals_data() {
        QTest::addColumn<QList<JournalEntry>>("entries");
        QTest::addColumn<bool>("defaults");
        const QDate day(2026, 3, 1);
        QTest::newRow("none") << QList<JournalEntry>{} << true;
        QList<JournalEntry> oneDay;
        for (int k = 0; k < 400; ++k)
            oneDay.append(test::journalAnswer(quint64(k % 40) + 1, day, k % 3 == 0, 0, k));
        QTest::newRow("one day") << oneDay << true;
        QTest::newRow("all right") << practice(30, 20, 1, 1.0) << false;
        QTest::newRow("all wrong") << practice(30, 20, 2, 0.0) << false;
        QList<JournalEntry> one;
        for (int k = 0; k < 10000; ++k)
            one.append(test::journalAnswer(7, day.addDays(k / 7), k % 5 != 0, 0, k % 7));
        QTest::newRow("one question 10,000 times") << one << false;
        QList<JournalEntry> shuffled = practice(40, 20, 3);
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(4));
        QTest::newRow("times out of order") << shuffled << false;
        QList<JournalEntry> few;
        for (int k = 0; k < 7; ++k) {
            few.append(test::journalAnswer(quint64(k) + 1, day, true));
            few.append(test::journalAnswer(quint64(k) + 1, day.addDays(3), k % 2 == 0));
        }
        QTest::newRow("seven later answers") << few << true;
    }
    void hostileJournals() {
        QFETCH(QList<JournalEntry>, entries);
        QFETCH(bool, defaults);
        const WeightsFit fit = fitWeights(entries);
        QVERIFY(allFinite(fit));
        QVERIFY(weightsWithinBounds(fit.weights));
        if (defaults) {
            QVERIFY(!fit.kept());
            QCOMPARE(fit.weights, fsrs::defaultWeights);
        }
        // Kept only where it beat the defaults on the later answers.
        QCOMPARE(fit.kept(), fit.kept() && fit.checkLoss < fit.defaultLoss);
        if (!fit.kept())
            QCOMPARE(fit.weights, fsrs::defaultWeights);
        QVERIFY(!fitOutcomeText(fit).isEmpty());
        const LearnerModel model = learnerModel(fit.weights, fit.firstAnswers);
        QVERIFY(model.firstSight > 0 && model.firstSight < 1);
        QList<QuestionIdentity> questions;
        for (const JournalEntry& e : entries)
            if (!questions.contains(e.identity))
                questions.append(e.identity);
        const QList<QuestionMemory> memories =
            questionMemories(questions, entries, {}, QDate(), model);
        for (const QuestionMemory& m : memories)
            for (int later : {0, 1, 30, 36500}) {
                const double p = m.rightChanceOn(QDate(2026, 3, 1).addDays(later), model);
                QVERIFY2(std::isfinite(p) && p >= 0 && p <= 1, QByteArray::number(p));
            }
    }

    // The few-answers rules: below a handful the defaults, below some
    // dozens only the first stabilities.
    void fewAnswers() {
        QList<JournalEntry> entries;
        const QDate day(2026, 3, 1);
        // 40 questions right on day 0, each once more on a later day: 40
        // later answers, the last quarter of them checking.
        for (int q = 0; q < 40; ++q) {
            entries.append(test::journalAnswer(quint64(q) + 1, day, true, 0, q));
            entries.append(
                test::journalAnswer(quint64(q) + 1, day.addDays(2 + q), q % 4 != 0, 0, q));
        }
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const JournalEntry& a, const JournalEntry& b) { return a.time < b.time; });
        const WeightsFit fit = fitWeights(entries);
        QVERIFY2(fit.fitted < fewestAnswersForAllWeights && fit.fitted >= fewestAnswersToFit,
                 qPrintable(fitOutcomeText(fit)));
        QVERIFY(fit.outcome == WeightsFit::Outcome::FirstStabilities ||
                fit.outcome == WeightsFit::Outcome::NotBetter);
        for (int k = 0; k < fsrs::weightCount; ++k)
            if (k != 0 && k != 2)
                QCOMPARE(fit.weights[size_t(k)], fsrs::defaultWeights[size_t(k)]);
    }

    // A fit of the answers before a day leaves out the day's own: the
    // same fit, whatever was answered on it.
    void theDayItselfIsNotFitted() {
        QList<JournalEntry> entries = practice(30, 25, 9);
        const QDate last = entries.last().day;
        FitOptions options;
        options.before = last;
        const WeightsFit before = fitWeights(entries, options);
        for (int k = 0; k < 50; ++k)
            entries.append(test::journalAnswer(quint64(k % 40) * 0x9e3779b97f4a7c15ULL + 1, last,
                                               false, 0, 4000 + k));
        const WeightsFit after = fitWeights(entries, options);
        QCOMPARE(after.weights, before.weights);
        QCOMPARE(answersDigest(entries, last),
                 answersDigest(entries.mid(0, entries.size() - 50), last));
    }

    // The file: what is written is read back; what is not exactly that, or
    // is of other answers, another version or reading, is refused.
    void fitFileRoundTrip() {
        const QList<JournalEntry> entries = practice(40, 25, 5);
        const WeightsFit fit = fitWeights(entries, quick());
        const AnswersDigest digest = answersDigest(entries);
        const QByteArray bytes = fitFileBytes(fit, digest, AnswerReading::Posterior);
        QString why;
        const std::optional<WeightsFit> back =
            parseFitFile(bytes, digest, AnswerReading::Posterior, &why);
        QVERIFY2(back, qPrintable(why));
        QCOMPARE(back->weights, fit.weights);
        QCOMPARE(back->outcome, fit.outcome);
        QCOMPARE(back->fitted, fit.fitted);
        QCOMPARE(back->checked, fit.checked);
        QCOMPARE(back->firstAnswers.right, fit.firstAnswers.right);
        QCOMPARE(back->firstAnswers.count, fit.firstAnswers.count);
        QCOMPARE(back->checkLoss, fit.checkLoss);
    }

    void fitFileRefused_data() {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a byte changed") << QByteArray("byte") << "check";
        QTest::newRow("cut short") << QByteArray("cut") << "whole line";
        QTest::newRow("empty") << QByteArray("empty") << "whole line";
        QTest::newRow("of other answers") << QByteArray("answers") << "other answers";
        QTest::newRow("another reading") << QByteArray("reading") << "another way";
        QTest::newRow("another version") << QByteArray("version") << "another version";
        QTest::newRow("a weight out of bounds") << QByteArray("bounds") << "out of bounds";
        QTest::newRow("not a number") << QByteArray("nan") << "not a number";
        QTest::newRow("defaults' outcome, a fit's weights")
            << QByteArray("outcome") << "did not keep";
        QTest::newRow("too large") << QByteArray("large") << "larger";
    }
    void fitFileRefused() {
        QFETCH(QByteArray, change);
        QFETCH(QString, reason);
        const QList<JournalEntry> entries = practice(40, 25, 6);
        WeightsFit fit = fitWeights(entries, quick());
        AnswersDigest digest = answersDigest(entries);
        AnswerReading reading = AnswerReading::Posterior;
        // Lines changed and checked again, so that only the change is wrong.
        auto rewrite = [](QByteArray bytes, const QByteArray& from, const QByteArray& to) {
            bytes.replace(from, to);
            const qsizetype check = bytes.lastIndexOf("check ");
            bytes.truncate(check);
            quint64 h = 0xcbf29ce484222325ULL;
            for (char c : bytes) {
                h ^= static_cast<unsigned char>(c);
                h *= 0x100000001b3ULL;
            }
            return bytes + "check " + QByteArray::number(h, 16).rightJustified(16, '0') + '\n';
        };
        QByteArray bytes = fitFileBytes(fit, digest, reading);
        if (change == "byte")
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
        else if (change == "cut")
            bytes.chop(3);
        else if (change == "empty")
            bytes.clear();
        else if (change == "answers")
            digest = answersDigest(entries.mid(1));
        else if (change == "reading")
            reading = AnswerReading::RecallIsRight;
        else if (change == "version")
            bytes = rewrite(bytes, "velmora-fit 2", "velmora-fit 3");
        else if (change == "bounds")
            bytes = rewrite(bytes, "weights ", "weights 500");
        else if (change == "nan")
            bytes = rewrite(bytes, "weights ", "weights nan");
        else if (change == "outcome") {
            fit.outcome = WeightsFit::Outcome::Fitted;
            fit.weights[2] = 3.0;
            bytes =
                rewrite(fitFileBytes(fit, digest, reading), "outcome fitted", "outcome not-better");
        } else if (change == "large")
            bytes = rewrite(bytes, "weights", QByteArray(maxFitFileBytes, ' ') + "weights");
        QString why;
        QVERIFY(!parseFitFile(bytes, digest, reading, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
    }

    // The file beside the journal: made once, then read while the answers
    // stay; made again when they change, when it is damaged or planted,
    // and the fit still made where it cannot be written.
    void storedBesideTheJournal_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("reused");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("problem");
        QTest::newRow("nothing there") << "nothing" << false << true << "";
        QTest::newRow("its own fit") << "same" << true << false << "";
        QTest::newRow("new answers") << "changed" << false << true << "";
        QTest::newRow("damaged") << "damaged" << false << true << "check";
        QTest::newRow("a folder") << "folder" << false << false << "not a regular file";
        QTest::newRow("a link of another user") << "planted" << false << false << "it is a link";
        QTest::newRow("a link of yours") << "own link" << false << false << "it is a link";
        QTest::newRow("a full disk") << "full" << false << false << "cannot be written";
    }
    void storedBesideTheJournal() {
        QFETCH(QString, what);
        QFETCH(bool, reused);
        QFETCH(bool, written);
        QFETCH(QString, problem);
        if (what == "planted" && ::geteuid() != 0)
            QSKIP("only root can give a link to another user");
        QTemporaryDir dir, elsewhere;
        const QString name = fitFileName(dir.filePath("practice.Tec"));
        QList<JournalEntry> entries = practice(40, 25, 7);
        FitOptions options = quick();
        options.before = entries.last().day.addDays(1);
        const QDate today = options.before;
        if (what != "nothing") {
            const StoredFit first = storedFit(name, entries, options);
            QVERIFY(first.written);
        }
        if (what == "changed")
            entries.append(test::journalAnswer(99, today.addDays(-1), true, 0, 9999));
        if (what == "damaged") {
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(40);
            file.write("x");
        }
        if (what == "folder") {
            QFile::remove(name);
            QVERIFY(QDir().mkdir(name));
        }
        if (what == "planted" || what == "own link") {
            QFile::rename(name, elsewhere.filePath("fit"));
            QVERIFY(QFile::link(elsewhere.filePath("fit"), name));
            if (what == "planted")
                QCOMPARE(::lchown(QFile::encodeName(name).constData(), 65534, 65534), 0);
        }
        if (what == "full") {
            QFile::remove(name);
            fileio::FaultInjector::failNth(1, ENOSPC, fileio::Op::Write);
        }
        const QByteArray before = [&] {
            QFile f(elsewhere.filePath("fit"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const StoredFit got = storedFit(name, entries, options);
        fileio::FaultInjector::reset();
        QCOMPARE(got.reused, reused);
        QCOMPARE(got.written, written);
        QVERIFY2(problem.isEmpty() ? got.problem.isEmpty() : got.problem.contains(problem),
                 qPrintable(got.problem));
        QVERIFY(allFinite(got.fit));
        // The fit is the one the answers give, however it came.
        QCOMPARE(got.fit.weights, fitWeights(entries, options).weights);
        if (what == "planted" || what == "own link") {
            QFile f(elsewhere.filePath("fit"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        if (written) {
            const StoredFit again = storedFit(name, entries, options);
            QVERIFY(again.reused);
            QVERIFY(again.problem.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestStudyFit)
#include "tst_study_fit.moc"
