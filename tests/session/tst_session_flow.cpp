// SPDX-License-Identifier: GPL-3.0-or-later
// The practice flow without a window: scripts of commands, as the buttons
// and keys give them, run on a small pool and a study by hand, and what
// each step shows and tells, and what reaches the journal. And the start
// page's words.

#include "session/PracticeSession.h"
#include "SessionFixtures.h"
#include "study/Readiness.h"

#include <QtTest>

using namespace vel;
using namespace vel::practice;
using vel::practice::test::FakeStudy;

namespace {

// The moment that setClock hands to the sessions whose dates matter. Due dates in the tests are
// counted from its day, so "due" and "not due" do not depend on when the tests run.
const QDateTime noon(QDate(2026, 12, 24), QTime(12, 0), Qt::UTC);

// Answers are numbered from 1 and 0 means none, so 1 gives "A", 4 gives "D" and 0 gives "-".
QString letter(int n) {
    return n ? QString(QChar(u'A' + n - 1)) : QStringLiteral("-");
}

// Notices can break lines with a carriage return, as FakeStudy's failure text does, and page texts
// with a newline. Either becomes " / ", so a step stays one comparable line; a pair of the two
// would give two separators.
QString oneLine(QString text) {
    return text.replace(QLatin1Char('\r'), QStringLiteral(" / "))
        .replace(QLatin1Char('\n'), QStringLiteral(" / "));
}

// What the session shows after a step: the mode, and on the question page
// the place, the status, the marks ("right D wrong A") and the buttons shown
// ("+" enabled, "-" not); on the result page its lines.
QString shown(const PracticeSession& s) {
    // The switch names every mode and has no default, so a compiler can warn when a mode is added.
    // Start and Result return from inside it; the three modes that show a question leave it and
    // share the code below.
    switch (s.mode()) {
    case PracticeSession::Mode::Start:
        return QStringLiteral("start");
    case PracticeSession::Mode::Result: {
        // Title and score always appear, in that order. The parts after them are dropped when
        // empty, which is why a drill's line goes from its score straight to the chance of
        // passing, with no pass mark or verdict between.
        const ResultView r = s.resultView();
        QStringList parts{r.title, r.score};
        for (const QString& part : {r.passMark, r.verdict, r.subelements, r.chanceAfter})
            if (!part.isEmpty())
                parts << oneLine(part);
        // The space is added even when the list is empty, so the expected line of an exam without
        // a miss ends in "No question missed " with a trailing blank.
        parts << r.missedTitle + QLatin1Char(' ') + r.missed.join(QStringLiteral("; "));
        return QStringLiteral("result: ") + parts.join(QStringLiteral(" | "));
    }
    case PracticeSession::Mode::Drill:
    case PracticeSession::Mode::Exam:
    case PracticeSession::Mode::Reviewing:
        break;
    }
    const QuestionView v = s.questionView();
    QString out = (s.mode() == PracticeSession::Mode::Drill  ? QStringLiteral("drill: ")
                   : s.mode() == PracticeSession::Mode::Exam ? QStringLiteral("exam: ")
                                                             : QStringLiteral("missed: ")) +
                  v.place + QStringLiteral(" | ") + v.status;
    // A mark of 0 means that no answer is marked. Under way, an exam shows neither mark, so its
    // lines hold only the chosen letter and give nothing away about right or wrong.
    if (v.rightMarked)
        out += QStringLiteral(" | right ") + letter(v.rightMarked);
    if (v.wrongMarked)
        out += QStringLiteral(" wrong ") + letter(v.wrongMarked);
    // The chosen answer is printed even when it is 0, because "chosen -" is how the expected lines
    // tell a blank exam question from an answered one.
    if (v.choosing)
        out += QStringLiteral(" | chosen ") + letter(v.chosen);
    QStringList buttons;
    // The order here is the order in the expected strings, so moving an entry changes the flows
    // rows. A hidden button is left out altogether, while a disabled one stays with a "-"; the
    // rows thus tell the two apart.
    const std::pair<const char*, ButtonView> all[] = {{"back", v.back},   {"next", v.next},
                                                      {"blank", v.blank}, {"finish", v.finish},
                                                      {"end", v.end},     {"result", v.result}};
    for (const auto& [name, b] : all)
        if (b.shown)
            buttons << QLatin1String(name) + (b.enabled ? QLatin1Char('+') : QLatin1Char('-'));
    out += QStringLiteral(" | ") + buttons.join(QLatin1Char(' '));
    // Added when the page no longer takes an answer: after a drill's question is graded, or when a
    // missed question is opened from the result.
    if (!v.answering)
        out += QStringLiteral(" | answered");
    return out;
}

// Runs the script: one command a word. "drill", "exam", "A" to "D" (an
// answer), "R" and "W" (the shown question's right answer and a wrong one),
// "next", "back", "blank", "finish" (asking first, answered Yes), "end"
// (likewise), "open0", "open1" ... (a missed question of the result),
// "return", "start", "fail1", "fail2" ... (the journal's first, second ...
// write from now fails), "number5"
// (the journal's next exam number becomes 5). Each command gives a line of
// what it asked ("? ..."), told ("! ...") and what the page then shows, when
// it changed.
QStringList run(PracticeSession& s, FakeStudy& study, const QString& script) {
    QStringList out;
    // Looks up the key of the question on show at the moment of the call, so "R" and "W" in a
    // script follow the session wherever it stands. Without a question the index is negative; 1 is
    // then returned, still a valid answer number, so the command can be sent to a page that should
    // ignore it.
    auto key = [&] {
        const int q = s.questionView().question;
        return q >= 0 ? s.pool().questions[q].key : 1;
    };
    // Empty parts are skipped, so doubled spaces in a script do no harm and an empty script runs
    // no step.
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        PracticeSession::Reply reply;
        QString asked;
        if (step == QLatin1String("drill")) {
            reply = s.startDrill();
        } else if (step == QLatin1String("exam")) {
            reply = s.startExam();
        } else if (step.size() == 1 && step[0] >= u'A' && step[0] <= u'D') {
            // Turns the letter into the answer number counted from 1: "A" gives 1, "D" gives 4.
            // "R" and "W" are single letters too but lie outside A to D, so they reach their own
            // branches.
            reply = s.answer(step[0].unicode() - u'A' + 1);
        } else if (step == QLatin1String("R")) {
            reply = s.answer(key());
        } else if (step == QLatin1String("W")) {
            // Steps to the answer after the key, wrapping round: key 1 gives 2, key 4 gives 1. The
            // result stays within 1 to 4 and is never the key itself.
            reply = s.answer(key() % 4 + 1);
        } else if (step == QLatin1String("next")) {
            reply = s.goOn();
        } else if (step == QLatin1String("back")) {
            reply = s.goBack();
        } else if (step == QLatin1String("blank")) {
            reply = s.clearAnswer();
        } else if (step == QLatin1String("finish")) {
            // The question is fetched before the exam is finished, since its text describes the
            // exam still open, such as how many questions are blank. It comes back empty when none
            // is blank, and the step's line then has no "?" part.
            asked = s.finishQuestion();
            reply = s.finishExam();
        } else if (step == QLatin1String("end")) {
            // Taken first for the same reason: the words depend on the session that the next call
            // closes, for instance on how many of the exam's answers are already in the journal.
            asked = s.endQuestion();
            reply = s.endSession();
        } else if (step.startsWith(QLatin1String("open"))) {
            // The digits after "open" are a place in the result's list of missed questions,
            // counted from 0, not a place in the exam.
            reply = s.openMissed(step.mid(4).toInt());
        } else if (step == QLatin1String("return")) {
            reply = s.returnToResult();
        } else if (step == QLatin1String("start")) {
            reply = s.showStart();
        } else if (step.startsWith(QLatin1String("fail"))) {
            // FakeStudy counts its record calls from 1 and fails the one equal to failAt. After
            // one written answer calls is 1, so "fail1" sets 2: the next write fails, and the
            // retry is call 3 and goes through. The continue means this command adds no line to
            // the output, so a row must not expect one.
            study.failAt = study.calls + step.mid(4).toInt();
            continue;
        } else if (step.startsWith(QLatin1String("number"))) {
            // Changes what the study would give to an exam started from now on. Like "fail", it
            // prints nothing.
            study.examNumber = step.mid(6).toInt();
            continue;
        } else {
            // Ends the whole test program, so a mistyped command cannot pass as a step that did
            // nothing.
            qFatal("no such step: %s", qPrintable(step));
        }
        // The parts stand in the order a user meets them: the question asked, the notice told,
        // then the page. A reply that changed nothing prints "(unchanged)" in place of the page,
        // so a step that is refused looks different from one that redraws the same page.
        QString line = step + QStringLiteral(": ");
        if (!asked.isEmpty())
            line += QStringLiteral("? ") + oneLine(asked) + QLatin1Char(' ');
        if (!reply.notice.isEmpty())
            line += QStringLiteral("! ") + oneLine(reply.notice) + QLatin1Char(' ');
        line += reply.changed ? shown(s) : QStringLiteral("(unchanged)");
        out << line;
    }
    return out;
}

} // namespace

// Drives a PracticeSession through its public commands and compares the views it gives back. Each
// test builds its own pool, FakeStudy and session, so no state passes from one test or row to the
// next.
class TestSessionFlow : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs a slot with the one of the same name ending in _data and runs it once for each
    // row made there. Renaming one of the two without the other breaks the pair.
    void flows_data();
    void flows();
    void startPage_data();
    void startPage();
    void enterFinishesOnTheLastQuestion();
    void choosesWhatToStudy();
    void saysTheGradeInWords();
};

// A row gives the script, one expected line for each command that prints one, and the lines that
// must reach the journal. A wrong answer in a drill adds one more presentation at the end, so the
// total grows at once: "1 of 3" becomes "1 of 4" in the same step.
void TestSessionFlow::flows_data() {
    // The small pool: N1A01-N1A03, N1B01-N1B02, N2A01-N2A03; the keys run
    // A, B, C, D, A, ...
    QTest::addColumn<QString>("memory"); // a letter a question: n new, d due, f known, m missed
    // The number of questions a drill is asked to hold. An exam takes no notice of it: the exam
    // rows pass 20 and still get three questions, one from each group of the small pool.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("steps");
    // In the form FakeStudy writes: the question, "drill" or "exam-" with its number, the letter
    // or "-", and the grade. Failed writes leave no line, so this also shows that a retry writes
    // an answer just once.
    QTest::addColumn<QStringList>("journal");

    // Question 3 is due, 5 missed and not due, 0 new: 3, 5, 0.
    QTest::newRow("drill: graded once written, a missed one back")
        << "n f f d n m" << 3 << "drill A next R next R next R next"
        << QStringList{"drill: drill: N1B01 \u00B7 1 of 3 | Right 0   Wrong 0 | next- end+",
                       "A: drill: N1B01 \u00B7 1 of 4 | Right 0   Wrong 1 | right D wrong A | "
                       "next+ end+ | answered",
                       "next: drill: N2A01 \u00B7 2 of 4 | Right 0   Wrong 1 | next- end+",
                       "R: drill: N2A01 \u00B7 2 of 4 | Right 1   Wrong 1 | right B | next+ end+ | "
                       "answered",
                       "next: drill: N1A01 \u00B7 3 of 4 | Right 1   Wrong 1 | next- end+",
                       "R: drill: N1A01 \u00B7 3 of 4 | Right 2   Wrong 1 | right A | next+ end+ | "
                       "answered",
                       "next: drill: N1B01 \u00B7 4 of 4 (again) | Right 2   Wrong 1 | next- end+",
                       "R: drill: N1B01 \u00B7 4 of 4 (again) | Right 3   Wrong 1 | right D | "
                       "next+ "
                       "end+ | answered",
                       "next: result: Drill done | Right: 3   Wrong: 1 | Chance of passing today: "
                       "25.0% | Missed: N1B01: right answer D"}
        << QStringList{"N1B01 drill A wrong", "N2A01 drill B right", "N1A01 drill A right",
                       "N1B01 drill D right"};

    // A second answer to a graded presentation, and Next before one, do
    // nothing; a write that fails grades nothing, and the answer again is.
    QTest::newRow("drill: the journal fails")
        << "" << 2 << "drill next R B next fail1 C C"
        << QStringList{"drill: drill: N1A01 \u00B7 1 of 2 | Right 0   Wrong 0 | next- end+",
                       "next: (unchanged)",
                       "R: drill: N1A01 \u00B7 1 of 2 | Right 1   Wrong 0 | right A | next+ end+ | "
                       "answered",
                       "B: (unchanged)",
                       "next: drill: N1A02 \u00B7 2 of 2 | Right 1   Wrong 0 | next- end+",
                       "C: ! Sorry--Disk full / practice.Nov / The answer is not graded; answer "
                       "again to retry. (unchanged)",
                       "C: drill: N1A02 \u00B7 2 of 3 | Right 1   Wrong 1 | right B wrong C | "
                       "next+ "
                       "end+ | answered"}
        << QStringList{"N1A01 drill A right", "N1A02 drill C wrong"};

    // Ended with an answer given: its result; without: the start page.
    QTest::newRow("drill: ended")
        << "" << 5 << "drill W end open0 return start drill end"
        << QStringList{"drill: drill: N1A01 \u00B7 1 of 5 | Right 0   Wrong 0 | next- end+",
                       "W: drill: N1A01 \u00B7 1 of 6 | Right 0   Wrong 1 | right A wrong B | "
                       "next+ end+ | "
                       "answered",
                       "end: ? End this drill? The answers given so far are in the journal. "
                       "result: Drill "
                       "done | Right: 0   Wrong: 1 | Chance of passing today: 25.0% | Missed: "
                       "N1A01: right "
                       "answer A",
                       "open0: missed: N1A01 |  | right A | result+ | answered",
                       "return: result: Drill done | Right: 0   Wrong: 1 | Chance of passing "
                       "today: 25.0% "
                       "| Missed: N1A01: right answer A",
                       "start: start",
                       "drill: drill: N1A01 \u00B7 1 of 5 | Right 0   Wrong 0 | next- end+",
                       "end: ? End this drill? The answers given so far are in the journal. start"}
        << QStringList{"N1A01 drill B wrong"};

    // Every question known and none due: the day the next is due.
    // Nothing due, missed or new: studying ahead, the most forgotten first
    // (here the last question, whose recall is lowest).
    QTest::newRow("drill: studying ahead")
        << "f f f f f f f f" << 3 << "drill R next exam drill"
        << QStringList{"drill: drill: N2A03 \u00B7 1 of 3 | Right 0   Wrong 0 | next- end+",
                       "R: drill: N2A03 \u00B7 1 of 3 | Right 1   Wrong 0 | right D | next+ end+ | "
                       "answered",
                       "next: drill: N2A02 \u00B7 2 of 3 | Right 1   Wrong 0 | next- end+",
                       "exam: (unchanged)", "drill: (unchanged)"}
        << QStringList{"N2A03 drill D right"};

    // Changed, left blank, back and on, asked about the blank and graded at
    // Finish, one line per question under the exam's number, "-" for the
    // blank; its
    // missed questions open with the answer given, or blank. The seed draws
    // N1A01 (key A), N1B01 (D) and N2A01 (B).
    QTest::newRow("exam: finished")
        << "" << 20 << "exam W R next R blank next W back next finish open0 return open1"
        << QStringList{"exam: exam: N1A01 \u00B7 1 of 3 | No answer yet | chosen - | back- next+ "
                       "blank- "
                       "finish+ end+",
                       "W: exam: N1A01 \u00B7 1 of 3 | Your answer: B | chosen B | back- next+ "
                       "blank+ "
                       "finish+ end+",
                       "R: exam: N1A01 \u00B7 1 of 3 | Your answer: A | chosen A | back- next+ "
                       "blank+ "
                       "finish+ end+",
                       "next: exam: N1B01 \u00B7 2 of 3 | No answer yet | chosen - | back+ next+ "
                       "blank- "
                       "finish+ end+",
                       "R: exam: N1B01 \u00B7 2 of 3 | Your answer: D | chosen D | back+ next+ "
                       "blank+ "
                       "finish+ end+",
                       "blank: exam: N1B01 \u00B7 2 of 3 | No answer yet | chosen - | back+ next+ "
                       "blank- "
                       "finish+ end+",
                       "next: exam: N2A01 \u00B7 3 of 3 | No answer yet | chosen - | back+ next- "
                       "blank- "
                       "finish+ end+",
                       "W: exam: N2A01 \u00B7 3 of 3 | Your answer: C | chosen C | back+ next- "
                       "blank+ "
                       "finish+ end+",
                       "back: exam: N1B01 \u00B7 2 of 3 | No answer yet | chosen - | back+ next+ "
                       "blank- "
                       "finish+ end+",
                       "next: exam: N2A01 \u00B7 3 of 3 | Your answer: C | chosen C | back+ next- "
                       "blank+ "
                       "finish+ end+",
                       "finish: ? 1 question is blank; it counts as wrong. / Finish the exam? "
                       "result: "
                       "Practice exam 4 | Score: 1 of 3 | Pass mark: 3 of 3 | Not passed | "
                       "Operating "
                       "practice: signals and safety: 1 of 2 / Radio waves: antennas and feed "
                       "lines: 0 of 1 "
                       "| Missed (Enter opens one): N1B01: right answer D, blank; N2A01: right "
                       "answer B, "
                       "yours C",
                       "open0: missed: N1B01 \u00B7 2 of 3 | Left blank | right D | result+ | "
                       "answered",
                       "return: result: Practice exam 4 | Score: 1 of 3 | Pass mark: 3 of 3 | Not "
                       "passed | "
                       "Operating practice: signals and safety: 1 of 2 / Radio waves: antennas and "
                       "feed "
                       "lines: 0 of 1 | Missed (Enter opens one): N1B01: right answer D, blank; "
                       "N2A01: "
                       "right answer B, yours C",
                       "open1: missed: N2A01 \u00B7 3 of 3 | Your answer: C | right B wrong C | "
                       "result+ | "
                       "answered"}
        << QStringList{"N1A01 exam-4 A right", "N1B01 exam-4 - wrong", "N2A01 exam-4 C wrong"};

    // A write that fails leaves the exam open and ungraded and says how many
    // of its lines are written; the next Finish writes the rest under the
    // same number, though the journal's next number has moved on.
    const QStringList answered{
        "exam: exam: N1A01 \u00B7 1 of 3 | No answer yet | chosen - | back- next+ blank- finish+ "
        "end+",
        "R: exam: N1A01 \u00B7 1 of 3 | Your answer: A | chosen A | back- next+ blank+ finish+ "
        "end+",
        "next: exam: N1B01 \u00B7 2 of 3 | No answer yet | chosen - | back+ next+ blank- finish+ "
        "end+",
        "R: exam: N1B01 \u00B7 2 of 3 | Your answer: D | chosen D | back+ next+ blank+ finish+ "
        "end+",
        "next: exam: N2A01 \u00B7 3 of 3 | No answer yet | chosen - | back+ next- blank- finish+ "
        "end+",
        "R: exam: N2A01 \u00B7 3 of 3 | Your answer: B | chosen B | back+ next- blank+ finish+ "
        "end+"};
    // Shared by the two rows whose second write fails. One answer is in the journal because N1A01
    // was written by the first call and writing stopped at the second. There is no "?" part, since
    // all three questions are answered.
    const QString failed = "finish: ! Sorry--Disk full / practice.Nov / The exam is not graded: 1 "
                           "of its 3 answers are in the journal. Finish again to write the rest. "
                           "(unchanged)";
    // The first Finish makes calls 1 and 2, and the second of them fails. The next Finish starts
    // at N1B01, not at N1A01, and makes calls 3 and 4, so the journal holds three lines and no
    // duplicate.
    QTest::newRow("exam: the journal fails at Finish")
        << "" << 20 << "exam R next R next R fail2 finish number9 finish"
        << answered +
               QStringList{failed,
                           "finish: result: Practice exam 4 | Score: 3 of 3 | Pass mark: 3 of 3 | "
                           "Passed | Operating practice: signals and safety: 2 of 2 / Radio waves: "
                           "antennas and feed lines: 1 of 1 | No question missed "}
        << QStringList{"N1A01 exam-4 A right", "N1B01 exam-4 D right", "N2A01 exam-4 B right"};
    // Ended then, it says what of it is written; Next on its last question
    // does nothing.
    QTest::newRow("exam: ended after a failed write")
        << "" << 20 << "exam R next R next R fail2 next finish end"
        << answered + QStringList{"next: (unchanged)", failed,
                                  "end: ? End this practice exam? It is not finished: 1 of its "
                                  "answers are in the journal, the rest is not written. start"}
        << QStringList{"N1A01 exam-4 A right"};
    // An exam's answers reach the journal at Finish, not as they are given. Ending before that
    // leaves the journal empty although a question was answered, and the words asked say so.
    QTest::newRow("exam: ended before Finish")
        << "" << 20 << "exam R end"
        << QStringList{answered[0], answered[1],
                       "end: ? End this practice exam? It is not finished: nothing of it is "
                       "written to the journal. start"}
        << QStringList{};
}

// Builds the study from the row's letters, runs the script, then compares the pages step by step
// and the journal as a whole.
void TestSessionFlow::flows() {
    QFETCH(QString, memory);
    QFETCH(int, count);
    QFETCH(QString, script);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, journal);
    const StudyPool pool = test::smallPool();
    FakeStudy study;
    // FakeStudy keeps just this pointer. It needs it to name the questions it records and to fill
    // its memory up to the pool's size, so the pool is declared first and outlives the study.
    study.pool = &pool;
    // Makes the exam rows expect "exam-4", a number different from the study's own default of 1.
    study.examNumber = 4;
    int q = 0;
    for (const QString& m : memory.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The letter "n" matches no case below and keeps the default entry. For "d" the day is q +
        // 1 days back: question 3 was due on 2026-12-20. For "f" it is q + 1 days ahead, and the
        // last value falls by 0.05 a question, from 0.95 for question 0 to 0.60 for question 7;
        // that fall makes N2A03 lead when studying ahead.
        DrillInput d;
        if (m == QLatin1String("d"))
            d.due = noon.date().addDays(-q - 1);
        else if (m == QLatin1String("f"))
            d = {noon.date().addDays(q + 1), false, 0.95 - 0.05 * q};
        else if (m == QLatin1String("m"))
            d = {noon.date().addDays(4), true};
        // The place in the list is the question's index, so letters cannot be left out in the
        // middle. Those missing at the end are filled in by FakeStudy::memory with default
        // entries, which count as new: "n f f d n m" leaves questions 6 and 7 new.
        study.memories.append(d);
        ++q;
    }
    PracticeSession session(pool, study);
    session.setClock([] { return noon; });
    session.setDrillCount(count);
    // Fixes the exam's draw. The expected pages name the questions drawn, so another seed, or
    // another order of random draws in the session, calls for new expected lines.
    session.setSeed(7);
    const QStringList got = run(session, study, script);
    // Runs to the longer of the two lists. value() gives an empty string past the end, so a
    // missing or surplus step fails at its own place instead of reading outside the list.
    for (qsizetype k = 0; k < std::max(got.size(), steps.size()); ++k)
        QCOMPARE(got.value(k), steps.value(k));
    QCOMPARE(study.lines, journal);
}

// Each row sets the chance now, the chance before and the number of problems; the words follow
// from them. The due count is the same in every row because startPage gives the same memories each
// time.
void TestSessionFlow::startPage_data() {
    QTest::addColumn<double>("chance");
    QTest::addColumn<double>("before"); // < 0: no practice before today
    QTest::addColumn<int>("problems");
    QTest::addColumn<QStringList>("words"); // the trend, the due count, the problems
    // The trend is the difference in percentage points: 12.3 less 10.1 gives "Up 2.2 points".
    QTest::newRow("up") << 0.123 << 0.101 << 0
                        << QStringList{"Up 2.2 points since 2026-12-20 (10.1%)",
                                       "Questions due today: 2 of 8", ""};
    // 12.3 less 20.0 is -7.7; the sign becomes the word "Down" and the number is shown without it.
    QTest::newRow("down") << 0.123 << 0.2 << 1
                          << QStringList{"Down 7.7 points since 2026-12-20 (20.0%)",
                                         "Questions due today: 2 of 8", "problem 1"};
    // A change that rounds to nothing is none.
    QTest::newRow("unchanged") << 0.123 << 0.12304 << 3
                               << QStringList{"Unchanged since 2026-12-20 (12.3%)",
                                              "Questions due today: 2 of 8",
                                              "problem 1\nproblem 2\nproblem 3"};
    // At most three problems are spelled out. The row above has exactly three and no closing line;
    // here five give three and "... and 2 more".
    QTest::newRow("none before") << 0.25 << -1.0 << 5
                                 << QStringList{"No practice recorded before today",
                                                "Questions due today: 2 of 8",
                                                "problem 1\nproblem 2\nproblem 3\n... and 2 more"};
}

void TestSessionFlow::startPage() {
    QFETCH(double, chance);
    QFETCH(double, before);
    QFETCH(int, problems);
    QFETCH(QStringList, words);
    const StudyPool pool = test::smallPool();
    FakeStudy study;
    study.pool = &pool;
    study.chance = chance;
    // A negative value leaves the optional empty, which is how the study says that there is
    // nothing earlier to compare with.
    if (before >= 0)
        study.earlier = Study::Earlier{QDate(2026, 12, 20), before};
    // Due yesterday and today, due tomorrow, new.
    study.memories = {
        {QDate(2026, 12, 23), false}, {QDate(2026, 12, 24), true}, {QDate(2026, 12, 25), true}};
    // Counted from 1 so that the texts match the row's "problem 1", "problem 2" and so on; with 0
    // the list stays empty and so does the page's text.
    for (int k = 1; k <= problems; ++k)
        study.problemTexts << QStringLiteral("problem %1").arg(k);
    PracticeSession session(pool, study);
    session.setClock([] { return noon; });
    session.setDrillCount(7);
    const StartView v = session.startView();
    QCOMPARE(v.title, QStringLiteral("Novice"));
    QCOMPARE(v.chance,
             QStringLiteral("Chance of passing today: %1%").arg(oneDecimal(100 * chance)));
    // Compared as one list, so the order here must be that of the row's words.
    QCOMPARE((QStringList{v.trend, v.due, v.problems}), words);
    QVERIFY(v.choices.startsWith(QStringLiteral("Drill: 7 questions,")));
    QVERIFY(v.choices.contains(QStringLiteral("3 in all, graded at Finish; 3 right to pass.")));
    QVERIFY(v.canDrill && v.canExam);

    // A pool without questions offers neither session.
    StudyPool empty = pool;
    // The groups go as well as the questions, because the two sessions look at different things:
    // an exam is refused for want of groups, a drill for want of questions.
    empty.questions.clear();
    empty.groups.clear();
    // The study must follow to the same pool as the new session, since FakeStudy sizes its lists
    // by the pool it points to.
    study.pool = &empty;
    PracticeSession none(empty, study);
    none.setClock([] { return noon; });
    QVERIFY(!none.startView().canDrill);
    QVERIFY(!none.startView().canExam);
    QCOMPARE(none.startExam().notice,
             QStringLiteral("Sorry--the pool holds no groups to draw an exam from."));
    // FakeStudy::memory adds entries up to the pool's size but never takes any away. Without this
    // it would still return the three set above for a pool that has no questions.
    study.memories.clear();
    QCOMPARE(none.startDrill().notice,
             QStringLiteral("Sorry--the pool holds no questions to drill."));
    // A refused start tells its notice and leaves the session where it was.
    QCOMPARE(none.mode(), PracticeSession::Mode::Start);
}

// Enter may finish the exam on its last question and nowhere else: not on the start page, nor on
// the questions before the last.
void TestSessionFlow::enterFinishesOnTheLastQuestion() {
    const StudyPool pool = test::smallPool();
    FakeStudy study;
    study.pool = &pool;
    PracticeSession session(pool, study);
    session.setSeed(3);
    QVERIFY(!session.enterFinishes());
    session.startExam();
    QList<bool> finishes;
    for (int k = 0; k < 3; ++k) {
        // Read before moving on, so the three values belong to questions 1, 2 and 3. The last goOn
        // has no next question and leaves the exam open, which the check after the loop relies on.
        finishes << session.enterFinishes();
        session.goOn();
    }
    QCOMPARE(finishes, (QList<bool>{false, false, true}));
    session.startDrill(); // not from an exam under way
    QCOMPARE(session.mode(), PracticeSession::Mode::Exam);
}

void TestSessionFlow::choosesWhatToStudy() {
    const StudyPool pool = test::smallPool();
    FakeStudy study;
    study.pool = &pool;
    // One chance for each group in pool order: N1A, N1B, N2A. The weakest comes first, so what to
    // study next reads N1B, N2A, N1A.
    study.chances = {0.6, 0.2, 0.4};
    PracticeSession s(pool, study);
    s.setClock([] { return noon; });
    StartView v = s.startView();
    // The whole pool, two sub-elements and three groups. Each sub-element is followed by its own
    // groups: 0 pool, 1 N1, 2 N1A, 3 N1B, 4 N2, 5 N2A.
    QCOMPARE(v.scopes.size(), 6);
    QCOMPARE(v.scopeRow, 0);
    QCOMPARE(v.drillText, QStringLiteral("Drill of the whole pool: 0 due, 0 missed, 8 new."));
    QCOMPARE(v.studyNext.size(), 3);
    QVERIFY2(v.studyNext[0].startsWith(QStringLiteral("N1B  20.0%  Safety:")),
             qPrintable(v.studyNext[0]));
    // The row in the scope list for each entry of what to study next: N1B is at 3, N2A at 5 and
    // N1A at 2.
    QCOMPARE(v.studyNextRows, (QList<int>{3, 5, 2}));

    // A sub-element chosen from the list: its drill.
    QVERIFY(s.chooseScope(4).changed);
    QCOMPARE(s.startView().drillText,
             QStringLiteral("Drill of sub-element N2: 0 due, 0 missed, 3 new."));
    QVERIFY(s.startDrill().changed);
    QCOMPARE(s.questionView().heading, QStringLiteral("Drill of sub-element N2"));
    QCOMPARE(s.questionView().place, QStringLiteral("N2A01 \u00B7 1 of 3"));
    s.showStart();

    // The weakest group, from the list of what to study next.
    QVERIFY(s.drillStudyNext(0).changed);
    QCOMPARE(s.scope(), (DrillScope{DrillScope::Kind::Group, 1}));
    QCOMPARE(s.questionView().heading, QStringLiteral("Drill of group N1B"));
    QCOMPARE(s.questionView().place, QStringLiteral("N1B01 \u00B7 1 of 2"));
    s.showStart();
    QCOMPARE(s.startView().scopeRow, 3);

    // A search by words opens the question found to answer; missed, it
    // comes back until it is right.
    QVERIFY(s.search(QStringLiteral("  velocity   FACTOR ")).changed);
    v = s.startView();
    QCOMPARE(v.searchText, QStringLiteral("velocity FACTOR"));
    QCOMPARE(v.searchSummary,
             QStringLiteral("1 question holds \u201Cvelocity FACTOR\u201D; Enter opens it."));
    QCOMPARE(v.found.size(), 1);
    QVERIFY(v.found[0].startsWith(QStringLiteral("N2A02: A long question")));
    QVERIFY(v.found[0].endsWith(QStringLiteral(" ...")));
    // One question was found, so 1 is past the end of the list; the call is refused and nothing
    // opens.
    QVERIFY(!s.openFound(1).changed);
    QVERIFY(s.openFound(0).changed);
    QCOMPARE(s.questionView().heading, QStringLiteral("Search: velocity FACTOR"));
    // Question 6 has key 6 % 4 + 1 = 3. The miss puts it back, so this drill of one question
    // becomes "2 of 2 (again)", and it ends only after the right answer.
    QVERIFY(s.answer(1).changed); // key C: wrong
    QVERIFY(s.goOn().changed);
    QCOMPARE(s.questionView().place, QStringLiteral("N2A02 \u00B7 2 of 2 (again)"));
    QVERIFY(s.answer(3).changed);
    QVERIFY(s.goOn().changed);
    QCOMPARE(s.mode(), PracticeSession::Mode::Result);
    QCOMPARE(study.lines, (QStringList{"N2A02 drill A wrong", "N2A02 drill C right"}));
    s.showStart();
    QVERIFY(s.search(QStringLiteral("ladder")).changed);
    QCOMPARE(s.startView().searchSummary, QStringLiteral("No question holds \u201Cladder\u201D."));
    QVERIFY(s.startView().found.isEmpty());
}

// Checks the sentences and notes that put the marks into words, first in a drill, which grades at
// once, then in an exam, which keeps silent until it is finished.
void TestSessionFlow::saysTheGradeInWords() {
    const StudyPool pool = test::smallPool();
    FakeStudy study;
    study.pool = &pool;
    PracticeSession s(pool, study);
    s.setClock([] { return noon; });
    s.setDrillCount(1);
    s.startDrill(); // N1A01, key A
    QuestionView v = s.questionView();
    QCOMPARE(v.verdict, QString());
    QCOMPARE(v.answerName(2), QStringLiteral("Answer B: Answer B of N1A01"));
    s.answer(2);
    v = s.questionView();
    QCOMPARE(v.verdict,
             QStringLiteral("Wrong: the answer is A, not B. It comes back later in this drill."));
    // The notes are indexed from 0 while answers and answerName count from 1: answer 2 has its
    // note at index 1.
    QCOMPARE(v.notes, (std::array<QString, 4>{"right answer", "your answer, wrong", "", ""}));
    QCOMPARE(v.answerName(1), QStringLiteral("Answer A: Answer A of N1A01 (right answer)"));
    // The drill holds one question, so the next presentation can only be the same N1A01 come back,
    // and answer 1 is right for it.
    s.goOn();
    s.answer(1);
    QCOMPARE(s.questionView().verdict, QStringLiteral("Right: the answer is A."));
    s.showStart();
    // An exam says the answer chosen, and nothing of right or wrong.
    s.setSeed(7);
    s.startExam();
    // Answer C to N1A01, whose key is A. The two steps that follow pass over the other questions,
    // so the exam ends with one wrong answer and two blanks, all three of them missed.
    s.answer(3);
    v = s.questionView();
    QCOMPARE(v.verdict, QString());
    QCOMPARE(v.notes, (std::array<QString, 4>{"", "", "your answer", ""}));
    QCOMPARE(v.heading, QStringLiteral("Practice exam"));
    s.goOn();
    s.goOn();
    s.finishExam();
    // The second entry is opened first, to see the words for a blank; the first entry then gives
    // those for a wrong answer. The heading's number is 1 because the study's default was left as
    // it is.
    s.openMissed(1);
    v = s.questionView();
    QCOMPARE(v.heading, QStringLiteral("Missed in practice exam 1"));
    QCOMPARE(v.verdict, QStringLiteral("The answer is D; you left it blank."));
    s.returnToResult();
    s.openMissed(0);
    QCOMPARE(s.questionView().verdict, QStringLiteral("The answer is A; yours was C."));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSessionFlow)
#include "tst_session_flow.moc"
