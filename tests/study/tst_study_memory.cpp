// SPDX-License-Identifier: GPL-3.0-or-later
// The memory model against values from FSRS-6's reference implementation
// ts-fsrs (npm package ts-fsrs 5.4.2, "v5.4.2 using FSRS-6.0"), computed once with its
// FSRSAlgorithm.next_state, forgetting_curve and next_interval at the default
// parameters, without fuzz, and kept here; and the exam figures worked out by
// hand.

#include "study/LearnerModel.h"
#include "study/Memory.h"
#include "study/QuestionHistory.h"
#include "study/Readiness.h"

#include <cmath>
#include <QRandomGenerator>
#include <QtTest>

using namespace vel;

namespace {

// One review: the days since the one before, the grade, and the stability,
// difficulty and interval in days after it.
struct Step {
    // Not read in the first row of a sequence, where matchesTheReference calls firstReview and no
    // earlier review exists. In later rows 0 means a second review on the same calendar day, which
    // follows a formula of its own.
    int days;
    // Cast straight to fsrs::Grade, so the numbers must agree with the enum: 1 Again, 2 Hard, 3
    // Good, 4 Easy.
    int grade;
    // In days: the time after which the chance of recall has fallen to 0.9. The rows show its
    // limits, 0.001 below and 36500 above.
    double stability;
    // Kept from 1 to 10. It moves with the grades alone: sequences with the same grades but other
    // gaps below have the same difficulties.
    double difficulty;
    // The stability rounded to whole days and kept from 1 to 36500, so 10.96 gives 11 and 0.212
    // gives 1.
    int interval;
};

// ts-fsrs rounds its intermediate values to 8 decimals; the model does not.
bool near(double got, double want) {
    // The tolerance is absolute up to 1 and relative above it: 0.001 may be off by 1e-6, 30394 by
    // about 0.03. A got that is not a number fails, since comparisons with NaN are false.
    return std::abs(got - want) <= 1e-6 * std::max(1.0, std::abs(want));
}

} // namespace

// Lets QVariant carry the list, as addColumn and QFETCH need. The macro has to stand outside every
// namespace, hence its place after the anonymous one closes.
Q_DECLARE_METATYPE(QList<Step>)

class TestStudyMemory : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before matchesTheReference and then calls that once for each row. A row is
    // a whole sequence, not a single review, because the state after each review is the input of
    // the next.
    void matchesTheReference_data() {
        QTest::addColumn<QList<Step>>("steps");
        // A first review takes its stability straight from the weight of its grade, here w2. The
        // difficulty is w4 - e^(w5 (grade - 1)) + 1, which for Good is 6.4133 - 5.2952 + 1 =
        // 2.1181.
        QTest::newRow("first good") << QList<Step>{
            {0, 3, 2.30650000000, 2.11810397000, 2},
        };
        // With grade 1 the exponent is 0, so the difficulty is w4 itself, 6.4133. The stability
        // 0.212 would round to no days at all, and the interval is raised to 1.
        QTest::newRow("first again") << QList<Step>{
            {0, 1, 0.212000000000, 6.41330000000, 1},
        };
        QTest::newRow("first hard") << QList<Step>{
            {0, 2, 1.29310000000, 5.11217071000, 1},
        };
        // For Easy the formula for the first difficulty falls below zero (7.4133 - 12.18), so the
        // row shows it held at 1.
        QTest::newRow("first easy") << QList<Step>{
            {0, 4, 8.29560000000, 1.00000000000, 8},
        };
        // Each gap is the interval the row before gave, so every review comes when recall is near
        // 0.9. Growth slows as stability rises, from a factor of 4.75 at the second review to 1.97
        // at the tenth, until the cap of 36500 holds it. The difficulty goes on falling while the
        // stability stands still.
        QTest::newRow("right streak at each interval") << QList<Step>{
            {0, 3, 2.30650000000, 2.11810397000, 2},
            {2, 3, 10.9643319400, 2.11121424000, 11},
            {11, 3, 46.2802149400, 2.10433140000, 46},
            {46, 3, 162.862198870, 2.09745544000, 163},
            {163, 3, 497.447204990, 2.09058635000, 497},
            {497, 3, 1345.52877622, 2.08372413000, 1346},
            {1346, 3, 3292.27963756, 2.07686878000, 3292},
            {3292, 3, 7397.83037867, 2.07002028000, 7398},
            {7398, 3, 15465.8680080, 2.06317863000, 15466},
            {15466, 3, 30394.1232440, 2.05634382000, 30394},
            {30394, 3, 36500.0000000, 2.04951585000, 36500},
            {36500, 3, 36500.0000000, 2.04269470000, 36500},
            {36500, 3, 36500.0000000, 2.03588037000, 36500},
            {36500, 3, 36500.0000000, 2.02907286000, 36500},
            {36500, 3, 36500.0000000, 2.02227216000, 36500},
            {36500, 3, 36500.0000000, 2.01547826000, 36500},
            {36500, 3, 36500.0000000, 2.00869115000, 36500},
            {36500, 3, 36500.0000000, 2.00191083000, 36500},
            {36500, 3, 36500.0000000, 1.99513729000, 36500},
            {36500, 3, 36500.0000000, 1.98837052000, 36500},
        };
        // A wrong answer cuts the stability (13.83 to 1.80) and raises the difficulty (2.11 to
        // 7.39). The higher difficulty then slows the growth of the right answers that follow.
        QTest::newRow("lapses") << QList<Step>{
            {0, 3, 2.30650000000, 2.11810397000, 2},   {3, 3, 13.8269032700, 2.11121424000, 14},
            {20, 1, 1.80323922000, 7.39223814000, 2},  {1, 3, 3.83160443000, 7.38007427000, 4},
            {100, 1, 1.29515404000, 9.12407659000, 1}, {2, 3, 2.97844259000, 9.11018088000, 3},
            {5, 3, 6.55733766000, 9.09629907000, 7},
        };
        // Forgetting while recall was still high leaves less than forgetting late: 16.13 falls to
        // 1.60 after one day, whereas in the row "lapses" 13.83 falls to 1.80 after twenty.
        QTest::newRow("lapse soon after rights") << QList<Step>{
            {0, 3, 2.30650000000, 2.11810397000, 2},
            {1, 3, 7.31530068000, 2.11121424000, 7},
            {2, 3, 16.1272718500, 2.10433140000, 16},
            {1, 1, 1.59719787000, 7.38997579000, 2},
        };
        // After so long a gap the low recall would lift the result of the lapse formula above the
        // stability before it. The cap S / e^(w17 w18) prevents that: 0.212 / 1.0507 = 0.20177,
        // and that divided by 1.0507 again gives 0.19203.
        QTest::newRow("lapse after decades capped") << QList<Step>{
            {0, 1, 0.212000000000, 6.41330000000, 1},
            {10000, 1, 0.201766340000, 8.80630447000, 1},
            {36500, 1, 0.192026680000, 9.59286876000, 1},
        };
        // With no day between, stability is multiplied by e^(w17 (grade - 3 + w18)) S^(-w19). For
        // Good at 2.3065 that is 0.994, held at 1 so that a pass does not lower it. At 0.775 the
        // factor is 1.068, giving 0.828.
        QTest::newRow("same day") << QList<Step>{
            {0, 3, 2.30650000000, 2.11810397000, 2},  {0, 3, 2.30650000000, 2.11121424000, 2},
            {0, 1, 0.775083980000, 7.39223814000, 1}, {0, 3, 0.828164800000, 7.38007427000, 1},
            {1, 3, 2.72963338000, 7.36792257000, 3},  {0, 1, 0.907165020000, 9.12008241000, 1},
        };
        // The eighth Again brings the stability to its floor of 0.001. The difficulty settles at
        // 9.97799571 and not at 10, because each review also draws it a little towards the first
        // difficulty of Easy. The long tail checks that both then stay put.
        QTest::newRow("same day again to the floor") << QList<Step>{
            {0, 1, 0.212000000000, 6.41330000000, 1},   {0, 1, 0.0833567200000, 8.80630447000, 1},
            {0, 1, 0.0348514100000, 9.59286876000, 1},  {0, 1, 0.0154319200000, 9.85140709000, 1},
            {0, 1, 0.00720941000000, 9.93638689000, 1}, {0, 1, 0.00354101000000, 9.96431917000, 1},
            {0, 1, 0.00182252000000, 9.97350032000, 1}, {0, 1, 0.00100000000000, 9.97651811000, 1},
            {0, 1, 0.00100000000000, 9.97751004000, 1}, {0, 1, 0.00100000000000, 9.97783607000, 1},
            {0, 1, 0.00100000000000, 9.97794323000, 1}, {0, 1, 0.00100000000000, 9.97797846000, 1},
            {0, 1, 0.00100000000000, 9.97799003000, 1}, {0, 1, 0.00100000000000, 9.97799384000, 1},
            {0, 1, 0.00100000000000, 9.97799509000, 1}, {0, 1, 0.00100000000000, 9.97799551000, 1},
            {0, 1, 0.00100000000000, 9.97799564000, 1}, {0, 1, 0.00100000000000, 9.97799569000, 1},
            {0, 1, 0.00100000000000, 9.97799570000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
            {0, 1, 0.00100000000000, 9.97799571000, 1}, {0, 1, 0.00100000000000, 9.97799571000, 1},
        };
        // The less likely the recall, the more a right answer adds: Good after 1000 days
        // multiplies 2.3065 by 32, against 4.75 after two days in the streak above.
        QTest::newRow("gaps of years") << QList<Step>{
            {0, 3, 2.30650000000, 2.11810397000, 2},
            {1000, 3, 74.2836966900, 2.11121424000, 74},
            {3000, 1, 6.13793681000, 7.39223814000, 6},
            {7300, 3, 80.1816042000, 7.38007427000, 80},
            {36500, 3, 648.255706740, 7.36792257000, 648},
        };
        // One day between the answers selects the lapse formula instead of the same-day one. The
        // difficulties equal those of the same-day row, but the stability falls more slowly:
        // 0.0087 at the eighth review, where that row is already at 0.001.
        QTest::newRow("again streak to the top difficulty") << QList<Step>{
            {0, 1, 0.212000000000, 6.41330000000, 1},   {1, 1, 0.100885790000, 8.80630447000, 1},
            {1, 1, 0.0550345300000, 9.59286876000, 1},  {1, 1, 0.0333691900000, 9.85140709000, 1},
            {1, 1, 0.0219344800000, 9.93638689000, 1},  {1, 1, 0.0153557100000, 9.96431917000, 1},
            {1, 1, 0.0113041200000, 9.97350032000, 1},  {1, 1, 0.00866866000000, 9.97651811000, 1},
            {1, 1, 0.00687603000000, 9.97751004000, 1}, {1, 1, 0.00561066000000, 9.97783607000, 1},
            {1, 1, 0.00468923000000, 9.97794323000, 1}, {1, 1, 0.00400030000000, 9.97797846000, 1},
        };
        // The gap stays at 30 days while the stability grows, so recall at each review comes
        // nearer to 1 and each adds less: 175 days at the third, then 161, 153 and 147.
        QTest::newRow("easy streak to the bottom difficulty") << QList<Step>{
            {0, 4, 8.29560000000, 1.00000000000, 8},
            {30, 4, 136.320499010, 1.00000000000, 136},
            {30, 4, 311.298752650, 1.00000000000, 311},
            {30, 4, 472.495882760, 1.00000000000, 472},
            {30, 4, 625.234351170, 1.00000000000, 625},
            {30, 4, 772.107214180, 1.00000000000, 772},
            {30, 4, 914.540650850, 1.00000000000, 915},
            {30, 4, 1053.42521636, 1.00000000000, 1053},
            {30, 4, 1189.36637404, 1.00000000000, 1189},
            {30, 4, 1322.80110162, 1.00000000000, 1323},
            {30, 4, 1454.05820140, 1.00000000000, 1454},
            {30, 4, 1583.39443492, 1.00000000000, 1583},
        };
        // Forty reviews, each a day after the last, long before they are due. The gain shrinks
        // from 5.0 days at the second review to 3.1 at the last, a long run in which a small error
        // in the growth formula would add up.
        QTest::newRow("daily right for a year") << QList<Step>{
            {0, 3, 2.30650000000, 2.11810397000, 2},   {1, 3, 7.31530068000, 2.11121424000, 7},
            {1, 3, 11.9910269000, 2.10433140000, 12},  {1, 3, 16.4085902500, 2.09745544000, 16},
            {1, 3, 20.6497429000, 2.09058635000, 21},  {1, 3, 24.7595104500, 2.08372413000, 25},
            {1, 3, 28.7656152200, 2.07686878000, 29},  {1, 3, 32.6866833900, 2.07002028000, 33},
            {1, 3, 36.5360022800, 2.06317863000, 37},  {1, 3, 40.3235058200, 2.05634382000, 40},
            {1, 3, 44.0568762000, 2.04951585000, 44},  {1, 3, 47.7422192300, 2.04269470000, 48},
            {1, 3, 51.3845108800, 2.03588037000, 51},  {1, 3, 54.9878572700, 2.02907286000, 55},
            {1, 3, 58.5557137500, 2.02227216000, 59},  {1, 3, 62.0910355200, 2.01547826000, 62},
            {1, 3, 65.5963474800, 2.00869115000, 66},  {1, 3, 69.0738392600, 2.00191083000, 69},
            {1, 3, 72.5254556400, 1.99513729000, 73},  {1, 3, 75.9529103600, 1.98837052000, 76},
            {1, 3, 79.3577227500, 1.98161052000, 79},  {1, 3, 82.7412343000, 1.97485728000, 83},
            {1, 3, 86.1046811400, 1.96811079000, 86},  {1, 3, 89.4491480500, 1.96137105000, 89},
            {1, 3, 92.7756656900, 1.95463805000, 93},  {1, 3, 96.0851401700, 1.94791178000, 96},
            {1, 3, 99.3783984600, 1.94119224000, 99},  {1, 3, 102.656214660, 1.93447942000, 103},
            {1, 3, 105.919303380, 1.92777331000, 106}, {1, 3, 109.168312920, 1.92107391000, 109},
            {1, 3, 112.403860640, 1.91438121000, 112}, {1, 3, 115.626494010, 1.90769520000, 116},
            {1, 3, 118.836757920, 1.90101587000, 119}, {1, 3, 122.035131880, 1.89434322000, 122},
            {1, 3, 125.222070920, 1.88767725000, 125}, {1, 3, 128.398007840, 1.88101794000, 128},
            {1, 3, 131.563335500, 1.87436529000, 132}, {1, 3, 134.718447910, 1.86771929000, 135},
            {1, 3, 137.863707230, 1.86107994000, 138}, {1, 3, 140.999439560, 1.85444723000, 141},
        };
        // Hard counts as a recall, so the stability still grows, but it raises the difficulty
        // (5.11 to 6.74). The Good answers after it barely bring that down again.
        QTest::newRow("hard then good") << QList<Step>{
            {0, 2, 1.29310000000, 5.11217071000, 1},
            {2, 2, 4.46945539000, 6.74045952000, 4},
            {4, 3, 11.8450871800, 6.72894743000, 12},
            {9, 3, 26.5920597600, 6.71744685000, 27},
        };
    }
    // At the default weights, and at the same weights passed as a value, as
    // a learner's own fit is.
    void matchesTheReference() {
        QFETCH(QList<Step>, steps);
        // Two replays run side by side, one through the free functions and one through a
        // Parameters object. Neither state is read before the first pass of the loop has set it.
        fsrs::State state, passedState;
        fsrs::Weights weights{};
        std::copy(fsrs::defaultWeights.begin(), fsrs::defaultWeights.end(), weights.begin());
        const fsrs::Parameters passed(weights);
        for (qsizetype k = 0; k < steps.size(); ++k) {
            const Step& step = steps[k];
            const auto grade = static_cast<fsrs::Grade>(step.grade);
            // A first review has no state to build on, so it goes by the grade alone. Later ones
            // feed the computed state back in, not the table's, so an error is carried along and
            // shows in the rows after it.
            state = k == 0 ? fsrs::firstReview(grade) : fsrs::nextReview(state, step.days, grade);
            passedState = k == 0 ? passed.firstReview(grade)
                                 : passed.nextReview(passedState, step.days, grade);
            QVERIFY(near(passedState.stability, step.stability));
            QVERIFY(near(passedState.difficulty, step.difficulty));
            // Rounded from the computed stability and compared exactly, so that stability must
            // fall on the table's side of the half. At 1345.52877622 the tolerance of near is
            // about 0.0013, too little to turn 1346 into 1345.
            QCOMPARE(passed.intervalDays(passedState.stability), step.interval);
            // A named variable, because constData() below points into it and it has to outlive the
            // checks. The review number counts from 1.
            const QByteArray where = QByteArray("review ") + QByteArray::number(k + 1) + ": S " +
                                     QByteArray::number(state.stability, 'g', 12) + " D " +
                                     QByteArray::number(state.difficulty, 'g', 12);
            QVERIFY2(near(state.stability, step.stability), where.constData());
            QVERIFY2(near(state.difficulty, step.difficulty), where.constData());
            QCOMPARE(fsrs::intervalDays(state.stability), step.interval);
        }
    }

    // R = (1 + f t / S)^(-w20), with f = 0.9^(-1 / w20) - 1, about 0.980 at the default w20 of
    // 0.1542. Only t / S matters: the two rows with t = S give 0.9 at 10 and at 36500 days alike,
    // and t = 10 S gives 10.80^(-0.1542) = 0.6928.
    void forgettingCurve_data() {
        QTest::addColumn<double>("stability");
        QTest::addColumn<double>("days");
        QTest::addColumn<double>("recall");
        const struct {
            double s, t, r;
        } rows[] = {
            {0.212, 1, 0.766195730000}, {2.3065, 2, 0.909493260000},    {10, 10, 0.900000000000},
            {10, 100, 0.692826640000},  {1, 365, 0.403679610000},       {100, 3650, 0.573558680000},
            {0.001, 5, 0.269733220000}, {36500, 36500, 0.900000000000},
        };
        // The numbers are formatted into the row's name, so a failure tells which pair was wrong.
        for (const auto& row : rows)
            QTest::addRow("S %g, %g days", row.s, row.t) << row.s << row.t << row.r;
    }
    void forgettingCurve() {
        QFETCH(double, stability);
        QFETCH(double, days);
        QFETCH(double, recall);
        QVERIFY2(near(fsrs::recall(stability, days), recall),
                 QByteArray::number(fsrs::recall(stability, days), 'g', 12).constData());
    }

    // Other weights give other memories: the formulas read the weights
    // they are given.
    void otherWeights() {
        // A copy of the defaults with three weights changed: the first stability after Again (0),
        // the one after Good (2) and the exponent of the forgetting curve (20). Each is checked
        // below through a result that depends on it.
        fsrs::Weights w = fsrs::defaultWeights;
        w[0] = 0.5;
        w[2] = 5.0;
        w[20] = 0.5;
        const fsrs::Parameters p(w);
        QVERIFY(!p.isDefault());
        QVERIFY(fsrs::Parameters::defaults().isDefault());
        QVERIFY(near(p.firstReview(fsrs::Grade::Good).stability, 5.0));
        QVERIFY(near(p.firstReview(fsrs::Grade::Again).stability, 0.5));
        // R = (1 + (0.9^-2 - 1) t / S)^(-1/2): 0.9 at t = S.
        QVERIFY(near(p.recall(5.0, 5.0), 0.9));
        // Four stabilities on, the changed exponent gives 1.938^(-0.5) = 0.718. The default curve
        // would give 0.782, so a formula that still read the default exponent would fail here.
        QVERIFY(near(p.recall(5.0, 20.0), std::pow(1 + (1 / 0.81 - 1) * 4, -0.5)));
        // The curve is scaled to pass through 0.9 at t = S for any exponent, so the interval
        // equals the stability under these weights as well.
        QCOMPARE(p.intervalDays(5.0), 5);
        QuestionMemory q;
        // A right answer on a first review is taken as Good, so the stability becomes the changed
        // w[2], 5 days, and 1 March gives 6 March.
        q.answer(QDate(2026, 3, 1), true, LearnerModel{p, AnswerReading::RightIsRecall, 0.25, 0});
        QCOMPARE(q.due(p), QDate(2026, 3, 6));
        QCOMPARE(q.due(), QDate(2026, 3, 6)); // S 5 lasts 5 days at the defaults' curve too
    }

    // Halves go up, not to the even number: 2.5 gives 3 and 100.5 gives 101, while 1.49 stays 1.
    // Whatever would round to 0 becomes 1, and 40000 is cut to 36500.
    void interval_data() {
        QTest::addColumn<double>("stability");
        QTest::addColumn<int>("days");
        const struct {
            double s;
            int days;
        } rows[] = {
            {0.001, 1}, {0.212, 1},  {0.5, 1},     {1.49, 1},    {1.5, 2},
            {2.5, 3},   {2.3065, 2}, {100.4, 100}, {100.5, 101}, {40000, 36500},
        };
        for (const auto& row : rows)
            QTest::addRow("S %g", row.s) << row.s << row.days;
    }
    void interval() {
        QFETCH(double, stability);
        QFETCH(int, days);
        QCOMPARE(fsrs::intervalDays(stability), days);
    }

    // A question's memory over calendar days: the time between reviews is
    // the number of days between their dates, whatever the hours.
    void questionMemory() {
        QuestionMemory q;
        const QDate day(2026, 3, 1);
        // Without a review there is no due date, and the question does not become due however much
        // time passes. Its exam chance is that of a blind guess, one in four.
        QVERIFY(!q.reviewed());
        QVERIFY(!q.due().isValid());
        QCOMPARE(q.examChanceOn(day), 0.25);
        QVERIFY(!q.isDueOn(day.addDays(1000)));
        q.answer(day, true); // Good: S 2.3065, due in 2 days
        QCOMPARE(q.reviews(), 1);
        QCOMPARE(q.lastReview(), day);
        QCOMPARE(q.due(), day.addDays(2));
        // A question is due from its due date on: not after one day, but on the second.
        QVERIFY(!q.isDueOn(day.addDays(1)));
        QVERIFY(q.isDueOn(day.addDays(2)));
        QCOMPARE(q.recallOn(day), 1.0);
        // Before its last review the curve stands at its start.
        QCOMPARE(q.recallOn(day.addDays(-3)), 1.0);
        // At t = S the chance of recall is 0.9; in an exam 0.9 + 0.1 / 4.
        const double atTwo = std::pow(1 + (std::pow(0.9, -1 / 0.1542) - 1) * 2 / 2.3065, -0.1542);
        // Two days is a little short of the stability of 2.3065, so recall is 0.9095, just above
        // 0.9. The exam chance adds a quarter of the rest: 0.9095 + 0.0226 = 0.9321.
        QVERIFY(near(q.recallOn(day.addDays(2)), atTwo));
        QVERIFY(near(q.examChanceOn(day.addDays(2)), atTwo + (1 - atTwo) / 4));
        // Two answers on one day: the same-day formula, under which a pass
        // never lowers the stability (the reference's row "same day").
        q.answer(day, true);
        QVERIFY(near(q.state().stability, 2.3065));
        // The stability stands still under a same-day pass, yet the difficulty moves from 2.1181
        // to 2.1112, so the second answer is not simply dropped.
        QVERIFY(near(q.state().difficulty, 2.11121424));
        QCOMPARE(q.due(), day.addDays(2));
        // Wrong a day later: Again after one day, at most S / e^(w17 w18).
        q.answer(day.addDays(1), false);
        // Counts answers, not days: two on the first day and one on the next.
        QCOMPARE(q.reviews(), 3);
        QCOMPARE(q.lastReview(), day.addDays(1));
        // The bound is 2.3065 / 1.0507 = 2.195. The 1e-9 leaves room for rounding in case the
        // stability lies exactly on the cap.
        QVERIFY(q.state().stability <= 2.3065 / std::exp(0.5425 * 0.0912) + 1e-9);
        // The new interval counts from the day of the wrong answer, not from the first review.
        QCOMPARE(q.due(), day.addDays(1 + fsrs::intervalDays(q.state().stability)));
    }

    // The pass mark is 74 % of the groups, rounded up. The figures are kept as text so that the
    // rounding to one decimal is checked too: 1.75 must read 1.8 and 31.25 must read 31.3.
    void examFigures_data() {
        QTest::addColumn<QList<double>>("chances");
        QTest::addColumn<int>("passMark");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("chance");
        // With no groups the pass mark is 0, and none right already meets it, hence a chance of
        // 100 and not a division by zero or an empty figure.
        QTest::newRow("no groups") << QList<double>{} << 0 << "0.0"
                                   << "100.0";
        QTest::newRow("one sure") << QList<double>{1.0} << 1 << "1.0"
                                  << "100.0";
        // Pass mark ceil(2.22) = 3 of 3: the product.
        QTest::newRow("three, all needed") << QList<double>{0.5, 0.25, 1.0} << 3 << "1.8"
                                           << "12.5";
        // Four groups: pass mark ceil(2.96) = 3. At least 3 of four halves:
        // (4 + 1) / 16 = 31.25 %.
        QTest::newRow("four halves") << QList<double>{0.5, 0.5, 0.5, 0.5} << 3 << "2.0"
                                     << "31.3";
    }
    void examFigures() {
        QFETCH(QList<double>, chances);
        QFETCH(int, passMark);
        QFETCH(QString, expected);
        QFETCH(QString, chance);
        // Takes one chance per group. The expected score is their sum, and the chance of passing
        // is that of at least passMark groups right, each independent of the others.
        const ExamOdds odds = examOdds(chances);
        QCOMPARE(odds.passMark, passMark);
        QCOMPARE(oneDecimal(odds.expected), expected);
        QCOMPARE(oneDecimal(100.0 * odds.chance), chance);
    }

    // A small pool on fixed days: two groups, of one question and of two.
    void readinessOnADay() {
        // Each span is a first index and an end not included: {0, 1} holds the first question, {1,
        // 3} the other two. A group's chance is the mean over its questions, as if any of them
        // were equally likely to be asked.
        QList<QuestionMemory> q(3);
        const QDate first(2026, 1, 10);
        q[0].answer(first, true);  // S 2.3065
        q[1].answer(first, false); // S 0.212
        // Question 3 never reviewed: a quarter.
        const QList<QuestionSpan> groups{{0, 1}, {1, 3}};
        // On the day itself every reviewed question is recalled for sure:
        // group 1 has 1, group 2 (1 + 1/4) / 2 = 5/8; pass mark 2 of 2.
        ExamOdds odds = readinessOn(q, groups, first);
        // 1 + 0.625 = 1.625 expected. With both groups needed, the chance of passing is the
        // product, 1 x 0.625.
        QCOMPARE(oneDecimal(odds.expected), QStringLiteral("1.6")); // 1.625
        QCOMPARE(oneDecimal(100 * odds.chance), QStringLiteral("62.5"));
        // Ten days on: R = (1 + f t / S)^(-w20) for each.
        const QDate later = first.addDays(10);
        const double f = std::pow(0.9, -1 / 0.1542) - 1;
        const double r0 = std::pow(1 + f * 10 / 2.3065, -0.1542);
        const double r1 = std::pow(1 + f * 10 / 0.212, -0.1542);
        // About 0.831 for the first group and 0.457 for the second, where the unseen question's
        // 0.25 pulls the mean down. That makes 1.288 expected and a chance of 0.380.
        const double g0 = r0 + (1 - r0) / 4, g1 = (r1 + (1 - r1) / 4 + 0.25) / 2;
        odds = readinessOn(q, groups, later);
        QVERIFY(near(odds.expected, g0 + g1));
        QVERIFY(near(odds.chance, g0 * g1));
    }

    // The memories of a pool from a journal are replayed question by
    // question, on threads for a long journal: the same figures to the last
    // bit as one pass over the entries in time order, with questions that
    // share an identity, lines of other pools, the review file's evidence
    // and a day to stop at.
    void replayOfAJournal_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("stopEarly");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("a few lines") << 40 << 12 << 10 << false << 1u;
        QTest::newRow("many on few days") << 3000 << 30 << 20 << true << 2u;
        QTest::newRow("a year, on threads") << 60000 << 500 << 365 << false << 3u;
        QTest::newRow("a year, stopped halfway") << 60000 << 500 << 365 << true << 4u;
        QTest::newRow("years apart") << 20000 << 40 << 3650 << false << 5u;
    }
    void replayOfAJournal() {
        QFETCH(int, lines);
        QFETCH(int, questions);
        QFETCH(int, days);
        QFETCH(bool, stopEarly);
        QFETCH(quint32, seed);
        // Seeded from the row, so each run builds the same journal and a failure can be repeated.
        QRandomGenerator random(seed);
        QList<QuestionIdentity> identities;
        for (int q = 0; q < questions; ++q)
            identities.append(random.generate64());
        // A question twice in the pool.
        identities[questions - 1] = identities[0];
        const QDate first(2026, 1, 1);
        QList<JournalEntry> entries;
        // 2440588 is the Julian day of 1 January 1970, so this is the first day's midnight in
        // seconds since then. The loop turns the seconds back into a date with the same number.
        qint64 time = (first.toJulianDay() - 2440588) * 86400;
        for (int k = 0; k < lines; ++k) {
            // Steps average days x 86400 / lines seconds, so the journal covers roughly the days
            // asked for: 40 lines over 10 days step by 0 to 43200 seconds, six hours on average.
            // No step is negative, which keeps the entries in time order, as the early break
            // further down requires.
            time += random.bounded(qint64(days) * 86400 * 2 / lines + 1);
            JournalEntry e;
            e.time = time;
            e.day = QDate::fromJulianDay(time / 86400 + 2440588);
            // One line in fifty of another pool's question.
            e.identity = random.bounded(50) == 0
                             ? random.generate64()
                             : identities[random.bounded(questions - questions / 10)];
            e.right = random.bounded(5) != 0;
            entries.append(e);
        }
        // The last tenth of the questions only in the review file.
        ReviewEvidence review;
        review.day = first.addDays(days / 2);
        // One status per question, in pool order. The pass below reads 0 as right, 1 to 4 as wrong
        // and anything higher, here 255, as no evidence.
        for (int q = 0; q < questions; ++q)
            review.statuses.append(char(random.bounded(6) == 5 ? 255 : random.bounded(5)));
        // An invalid date means no stop. A valid one is included whole: lines later on that same
        // day still count.
        const QDate upTo = stopEarly ? entries[lines / 2].day : QDate();

        // One pass in time order, as a question's reviews come.
        QList<QuestionMemory> expected(questions);
        // Marks questions with a line anywhere in the journal, even after the stopping day. Such a
        // question takes nothing from the review file, so one whose lines all come after the stop
        // stays unreviewed.
        QList<bool> has(questions, false);
        for (const JournalEntry& e : entries)
            for (int q = 0; q < questions; ++q)
                has[q] = has[q] || identities[q] == e.identity;
        // The review file counts only if its day is not past the stop. The cast matters where char
        // is signed: there 255 is stored as -1 and would pass as a status of at most 4.
        if (!upTo.isValid() || review.day <= upTo)
            for (int q = 0; q < questions; ++q)
                if (!has[q] && quint8(review.statuses[q]) <= 4)
                    expected[q].answer(review.day, review.statuses[q] == 0);
        for (const JournalEntry& e : entries) {
            if (upTo.isValid() && e.day > upTo)
                break;
            // Goes on after a match, since two questions of the pool share an identity and both
            // must receive the answer.
            for (int q = 0; q < questions; ++q)
                if (identities[q] == e.identity)
                    expected[q].answer(e.day, e.right);
        }

        // From the entries, and from the journal's memories worked out
        // before the pool's identities are known.
        const QList<QuestionMemory> got = questionMemories(identities, entries, review, upTo);
        // JournalMemories sees only the entries and the stopping day. The identities and the
        // review file's evidence come in afterwards, and the result must still be the same.
        const QList<QuestionMemory> byIdentity =
            questionMemories(identities, JournalMemories(entries, upTo), review);
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(byIdentity.size(), expected.size());
        int reviewed = 0;
        for (int q = 0; q < questions; ++q) {
            // Exact equality is a fair demand: a question's result depends on the order of its own
            // answers alone, so dividing the questions among threads must not change a bit.
            QVERIFY(byIdentity[q].reviews() == got[q].reviews() &&
                    byIdentity[q].lastReview() == got[q].lastReview() &&
                    byIdentity[q].state().stability == got[q].state().stability &&
                    byIdentity[q].state().difficulty == got[q].state().difficulty);
            const QByteArray where = "question " + QByteArray::number(q);
            QVERIFY2(got[q].reviews() == expected[q].reviews(), where.constData());
            QVERIFY2(got[q].lastReview() == expected[q].lastReview(), where.constData());
            // Bit for bit, not near.
            QVERIFY2(got[q].state().stability == expected[q].state().stability, where.constData());
            QVERIFY2(got[q].state().difficulty == expected[q].state().difficulty,
                     where.constData());
            reviewed += expected[q].reviewed();
        }
        // Guards against an empty success: memories that were never reviewed would agree with each
        // other whatever the replay did.
        QVERIFY(reviewed > questions / 2);
    }

    // The chance of passing at the end of past days, as the progress chart
    // and the practice window's trend take it: on each day the chance the
    // memories of the lines up to its end give, and no line after the day
    // asked about counted. Where there are more days than a chart holds, a
    // part of them, the first and the last among them, each with that same
    // chance; the chance before a day is the one of the last day before it.
    // The same by a learner's model (its own weights and first-sight
    // chance), as both tools take them from the learner's state.
    void chancesOfPastDays_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("maxDays");
        QTest::addColumn<bool>("stopEarly");
        QTest::addColumn<bool>("byModel");
        // The third number is the most days the result may hold. Rows with maxDailyChances are
        // meant to keep every day, those with 16 or 10 to be thinned out.
        QTest::newRow("every day") << 300 << 40 << maxDailyChances << false << false;
        QTest::newRow("more days than a chart holds") << 2000 << 900 << 16 << false << false;
        QTest::newRow("lines after the day left out") << 2000 << 900 << 16 << true << false;
        QTest::newRow("years between the days") << 400 << 20000 << 10 << false << false;
        QTest::newRow("by a model, every day") << 300 << 40 << maxDailyChances << false << true;
        QTest::newRow("by a model, lines after the day left out")
            << 2000 << 900 << 16 << true << true;
        // Enough lines for the groups to be replayed in parts side by side.
        QTest::newRow("groups in parts") << 20000 << 60 << maxDailyChances << false << false;
        QTest::newRow("by a model, groups in parts, lines after the day left out")
            << 20000 << 60 << 16 << true << true;
    }
    void chancesOfPastDays() {
        QFETCH(int, lines);
        QFETCH(int, days);
        QFETCH(int, maxDays);
        QFETCH(bool, stopEarly);
        QFETCH(bool, byModel);
        // Rows with the same lines and days get the same journal, so the runs with and without a
        // stop, or with and without a model, differ in that alone.
        QRandomGenerator random(quint32(lines + days));
        QList<QuestionIdentity> identities;
        for (int q = 0; q < 24; ++q)
            identities.append(random.generate64());
        const QList<QuestionSpan> groups{{0, 8}, {8, 16}, {16, 24}};
        QList<JournalEntry> entries;
        qint64 time = (QDate(2026, 1, 1).toJulianDay() - 2440588) * 86400;
        for (int k = 0; k < lines; ++k) {
            // The product is taken in 64 bits: 20000 days x 86400 x 2 is about 3.5 thousand
            // million, more than a 32-bit int holds.
            time += random.bounded(qint64(days) * 86400 * 2 / lines + 1);
            JournalEntry e;
            e.time = time;
            e.day = QDate::fromJulianDay(time / 86400 + 2440588);
            // The last four questions, all in the third group, get no line, so the review file is
            // their sole evidence.
            e.identity = identities[random.bounded(20)];
            e.right = random.bounded(4) != 0;
            entries.append(e);
        }
        ReviewEvidence review;
        // A day about a third of the way in. Charted days before it must not count the review
        // file's answers, later ones must; the statuses are all 0, right.
        review.day = entries[lines / 3].day;
        review.statuses = QByteArray(24, char(0));
        const QDate upTo = stopEarly ? entries[lines / 2].day : QDate();

        // A learner slow to forget who knew a little before.
        fsrs::Weights own = fsrs::defaultWeights;
        // A first right answer now lasts 9.2 days instead of 2.3, and a first wrong one 0.85
        // instead of 0.21, so a path that fell back on the default weights would give other
        // chances.
        own[0] *= 4;
        own[2] *= 4;
        const LearnerModel model{fsrs::Parameters(own), AnswerReading::Posterior, 0.4, 30};
        // The chance at the end of a day, from all that was answered up to it.
        auto chanceOn = [&](QDate day) {
            // Replays the journal from its start for the day asked, so the expected figure owes
            // nothing to other days. The model goes in twice, to build the memories and to read
            // chances from them, and must be the same in both.
            if (byModel)
                return readinessOn(questionMemories(identities, entries, review, day, model),
                                   groups, day, model)
                    .chance;
            return readinessOn(questionMemories(identities, entries, review, day), groups, day)
                .chance;
        };
        auto chancesOf = [&]() {
            return byModel ? dailyChances(identities, groups, entries, review, model, upTo, maxDays)
                           : dailyChances(identities, groups, entries, review, upTo, maxDays);
        };
        auto before = [&](QDate day) {
            return byModel ? chanceBefore(identities, groups, entries, review, day, model)
                           : chanceBefore(identities, groups, entries, review, day);
        };
        // The distinct days with answers, up to the stop. Comparing with the last one is enough to
        // drop repeats, because the entries come in day order.
        QList<QDate> practised;
        for (const JournalEntry& e : entries)
            if ((!upTo.isValid() || e.day <= upTo) &&
                (practised.isEmpty() || practised.last() != e.day))
                practised.append(e.day);

        const QList<DailyChance> got = chancesOf();
        QVERIFY(!got.isEmpty());
        QCOMPARE(got.first().day, practised.first());
        QCOMPARE(got.last().day, practised.last());
        // If the days fit, each has its point. Otherwise the number may vary within limits: for 16
        // days, from 8 to 17 points.
        if (practised.size() <= maxDays)
            QCOMPARE(got.size(), practised.size());
        else
            QVERIFY2(got.size() >= maxDays / 2 && got.size() <= maxDays + 1,
                     qPrintable(QString::number(got.size())));
        for (qsizetype k = 0; k < got.size(); ++k) {
            QVERIFY(practised.contains(got[k].day));
            // Strictly ascending, so no day comes twice, not even the last one, which has to be
            // kept when days are left out.
            QVERIFY(k == 0 || got[k - 1].day < got[k].day);
            // Equal to the last bit: leaving days out or replaying groups in parts may change
            // which days are shown, but not their chances.
            QVERIFY2(got[k].chance == chanceOn(got[k].day),
                     qPrintable(got[k].day.toString(Qt::ISODate)));
        }
        // Before a day: the last day of practice before it.
        for (int n = 0; n < 6; ++n) {
            // Even rounds ask about a day of practice itself, whose own answers must not count.
            // Odd ones ask about the day after, where the day picked is the answer.
            const QDate day = practised[random.bounded(int(practised.size()))].addDays(n % 2);
            const std::optional<DailyChance> earlier = before(day);
            // Ends as the latest day of practice before the one asked about, or stays invalid if
            // there is none. Using the list cut at the stop is enough, as the day asked about is
            // at most one past its end.
            QDate last;
            for (const QDate& d : practised)
                if (d < day)
                    last = d;
            QCOMPARE(earlier.has_value(), last.isValid());
            if (earlier) {
                QCOMPARE(earlier->day, last);
                QCOMPARE(earlier->chance, chanceOn(last));
            }
        }
        // Nothing was practised before the first day, so there must be no figure at all, not a
        // chance of zero.
        QVERIFY(!before(practised.first()));
    }
};

// Runs the tests under a QCoreApplication, without a display. The moc file has to be included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStudyMemory)
#include "tst_study_memory.moc"
