// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PracticeSession.h"

#include "study/Readiness.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vel::practice {
namespace {

// The start page names the first few problems, so that a journal of many
// bad lines does not push the page's choices out of the window.
constexpr qsizetype shownProblems = 3;

// 1 gives A and 4 gives D. A blank answer is 0 and has no letter, so callers test for it first.
QString letter(int n) {
    return QString(QChar(u'A' + n - 1));
}

// Takes a fraction, not a percentage: 0.873 is shown as 87.3%.
QString percent(double chance) {
    return oneDecimal(chance * 100.0) + QLatin1Char('%');
}

QString chanceToday(double chance) {
    return QStringLiteral("Chance of passing today: %1").arg(percent(chance));
}

// The groups the start page names to study next.
constexpr int studyNextCount = 5;

} // namespace

// n counts from 1, the arrays from 0. The note in brackets is the one questionView set, as in
// "Answer B: ... (right answer)"; without a note there are no brackets.
QString QuestionView::answerName(int n) const {
    if (n < 1 || n > 4)
        return {};
    const QString& note = notes[static_cast<size_t>(n - 1)];
    return QStringLiteral("Answer %1: %2").arg(letter(n), answers[static_cast<size_t>(n - 1)]) +
           (note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(note));
}

// The study is the caller's and is read and written through for as long as the session runs, so it
// must outlive the session. The clock gives UTC until it is replaced.
PracticeSession::PracticeSession(const StudyPool& pool, Study& study)
    : m_pool(pool), m_study(study), m_clock([] { return QDateTime::currentDateTimeUtc(); }) {}

PracticeSession::~PracticeSession() = default;

// The day in UTC, as JournalStudy::record dates its entries, so that an answer just given counts
// for the day the pages ask about.
QDate PracticeSession::today() const {
    return m_clock().toUTC().date();
}

// k counts from 0 and is shown from 1: k = 2 of 20 reads "3 of 20" after the question's id.
QString PracticeSession::placeText(int question, int k, int of) const {
    return QStringLiteral("%1 \u00B7 %2 of %3")
        .arg(m_pool.questions[question].id)
        .arg(k + 1)
        .arg(of);
}

bool PracticeSession::questionShown() const {
    return m_mode == Mode::Drill || m_mode == Mode::Exam || m_mode == Mode::Reviewing;
}

// Worked out anew from the study at each call, so the page follows the answers recorded since. It
// changes nothing in the session: the scope and the last search are only read.
StartView PracticeSession::startView() const {
    StartView v;
    const QDate day = today();
    v.title = m_pool.name;
    const double now = m_study.chanceOfPassing(day);
    v.chance = chanceToday(now);
    // The trend since the last day with practice before today.
    if (const std::optional<Study::Earlier> before = m_study.chanceBefore(day)) {
        // A difference of two fractions in percentage points: 0.620 before and 0.655 now give 3.5,
        // "Up 3.5 points".
        const double points = (now - before->chance) * 100.0;
        const QString amount = oneDecimal(std::abs(points));
        const QString since = QStringLiteral("since %1 (%2)")
                                  .arg(before->day.toString(Qt::ISODate), percent(before->chance));
        // The rounded text is compared, not the number, so that a change of 0.02 points reads as
        // unchanged and not as "Up 0.0 points".
        if (amount == QLatin1String("0.0"))
            v.trend = QStringLiteral("Unchanged ") + since;
        else
            v.trend = QStringLiteral("%1 %2 points ")
                          .arg(points > 0 ? QStringLiteral("Up") : QStringLiteral("Down"), amount) +
                      since;
    } else {
        v.trend = QStringLiteral("No practice recorded before today");
    }
    const QList<DrillInput> memory = m_study.memory(day);
    // Counted over the whole pool, whatever scope is chosen; the counts for the drill further down
    // keep to the scope.
    const auto due = std::count_if(memory.begin(), memory.end(),
                                   [&](const DrillInput& m) { return m.isDueOn(day); });
    v.due = QStringLiteral("Questions due today: %1 of %2").arg(due).arg(m_pool.questions.size());
    // What a drill of the scope chosen would take.
    const QList<DrillScope> scopes = allScopes(m_pool);
    // The rows stand in the order of allScopes, and chooseScope takes a row as an index into that
    // same list: the two must not be ordered differently.
    for (int row = 0; row < scopes.size(); ++row) {
        v.scopes << scopeLine(m_pool, scopes[row]);
        if (scopes[row] == m_scope)
            v.scopeRow = row;
    }
    const QuestionSpan span = scopeSpan(m_pool, m_scope);
    int dueIn = 0, missedIn = 0, freshIn = 0;
    // Bounded by the memory too, so that a study that gives fewer entries than the pool has
    // questions is not read past its end.
    for (int q = span.first; q < span.end && q < memory.size(); ++q) {
        // Each question counts once, under the first case that fits. One without a due date is
        // new; one both due and missed counts as due only, so "missed" means missed but not yet
        // due.
        if (!memory[q].due)
            ++freshIn;
        else if (memory[q].isDueOn(day))
            ++dueIn;
        else if (memory[q].missed)
            ++missedIn;
    }
    const QString name = scopeName(m_pool, m_scope);
    // Foretells what startDrill will do: a drill of the due, missed and new, or else one that
    // studies ahead. An empty scope leaves the text empty.
    if (dueIn + missedIn + freshIn > 0)
        v.drillText = QStringLiteral("Drill of %1: %2 due, %3 missed, %4 new.")
                          .arg(name)
                          .arg(dueIn)
                          .arg(missedIn)
                          .arg(freshIn);
    else if (!span.isEmpty())
        v.drillText = QStringLiteral("Nothing of %1 is due, missed or new: the drill studies "
                                     "ahead, the most forgotten first.")
                          .arg(name);
    // The groups to study next, each a choice of the list.
    const QList<double> chances = m_study.groupChances(day);
    // drillStudyNext makes this same call with the same count and takes its k from this order; a
    // change to one must be made to both.
    const QList<int> weakest = weakestGroups(chances, studyNextCount);
    if (!weakest.isEmpty())
        v.studyNextTitle = QStringLiteral("Study next (lowest chance of a right answer first):");
    for (int g : weakest) {
        const StudyGroup& group = m_pool.groups[g];
        const QString title =
            (group.plainTitle.isEmpty() ? group.title : group.plainTitle).simplified();
        // A title over 60 characters is cut to 57 and three dots, so it never passes 60; one of
        // exactly 60 stays whole. Trimming drops a space left before the dots.
        v.studyNext << QStringLiteral("%1  %2  %3")
                           .arg(group.id, percent(chances[g]),
                                title.size() > 60 ? title.left(57).trimmed() + QStringLiteral("...")
                                                  : title);
        // The group's row in the list of scopes, not its index among the groups; -1 if the list
        // does not have it.
        v.studyNextRows << static_cast<int>(scopes.indexOf(DrillScope{DrillScope::Kind::Group, g}));
    }
    // The last search.
    v.searchText = m_searchText;
    // Without a search the summary and the list of finds stay empty, so that the page does not say
    // that nothing was found.
    if (!m_searchText.isEmpty()) {
        const QString quoted = QStringLiteral("\u201C%1\u201D").arg(m_searchText);
        // Three wordings: none, one, several. A list that has reached maxFound is said to be the
        // first so many, since the search was given that limit and the pool may hold more.
        v.searchSummary =
            m_found.isEmpty() ? QStringLiteral("No question holds %1.").arg(quoted)
            : m_found.size() == 1
                ? QStringLiteral("1 question holds %1; Enter opens it.").arg(quoted)
                : QStringLiteral("%1 questions hold %2%3; Enter opens the one chosen.")
                      .arg(m_found.size())
                      .arg(quoted)
                      .arg(m_found.size() >= maxFound
                               ? QStringLiteral(" (the first %1)").arg(maxFound)
                               : QString());
        for (int q : m_found)
            v.found << foundLine(m_pool, q);
    }
    v.check = m_study.selfCheck(day).join(QLatin1Char('\n'));
    // The study's problems come before those of the notes, so trouble with the journal is named
    // first when the list is cut.
    const QStringList problems = m_study.problems() + m_notes.problems();
    QStringList shown = problems.mid(0, shownProblems);
    // Five problems give three lines and "... and 2 more".
    if (problems.size() > shownProblems)
        shown << QStringLiteral("... and %1 more").arg(problems.size() - shownProblems);
    v.problems = shown.join(QLatin1Char('\n'));
    // The exam draws one question from each group, so the number of groups is its length and what
    // the pass mark is worked out from.
    const int groups = static_cast<int>(m_pool.groups.size());
    v.choices = QStringLiteral(
                    "Drill: %1 questions, those due first, then those you missed, then new "
                    "ones; each graded at once, a missed one coming back.\n"
                    "Practice exam: one question from each group, %2 in all, graded at Finish; "
                    "%3 right to pass.\n"
                    "Keys: A to D or 1 to 4 answer, Enter goes on or presses the button with the "
                    "focus, E shows or hides the explanation, Esc ends, Ctrl + and Ctrl - zoom, "
                    "Ctrl 0 sets the zoom back.")
                    .arg(m_drillCount)
                    .arg(groups)
                    .arg(passMark(groups));
    // The same conditions under which startDrill and startExam would have nothing to choose from.
    v.canDrill = !m_pool.questions.isEmpty();
    v.canExam = !m_pool.groups.isEmpty();
    return v;
}

// Each mode sets the question, the marks, the buttons and the focus; the common part below then
// fills in the texts and turns the marks into notes. Nothing is stored, so it can be called again
// after any change.
QuestionView PracticeSession::questionView() const {
    QuestionView v;
    if (m_mode == Mode::Drill) {
        const Drill::Presentation& p = m_drill->shown();
        v.question = p.question;
        // The place counts presentations and not distinct questions: a missed one that returns has
        // a place of its own, marked "(again)".
        v.place = placeText(p.question, m_drill->current(), m_drill->count()) +
                  (p.again ? QStringLiteral(" (again)") : QString());
        const bool graded = m_drill->graded();
        // The key goes into the view only after the grade; before it, nothing in the view gives
        // the right answer away.
        if (graded) {
            v.rightMarked = m_pool.questions[p.question].key;
            // 0 marks no answer, as the answers run from 1 to 4.
            v.wrongMarked = p.right ? 0 : p.answer;
            v.verdict = p.right ? QStringLiteral("Right: the answer is %1.").arg(letter(p.answer))
                                : QStringLiteral("Wrong: the answer is %1, not %2. It comes back "
                                                 "later in this drill.")
                                      .arg(letter(v.rightMarked), letter(p.answer));
        }
        const QString scope = scopeName(m_pool, m_scope);
        // A drill opened from a search is headed by the search text, since the scope chosen had no
        // part in it.
        v.heading =
            m_drillKind == DrillKind::Found ? QStringLiteral("Search: %1").arg(m_searchText)
            : m_drillKind == DrillKind::Ahead
                ? QStringLiteral("Studying ahead in %1: the most forgotten first").arg(scope)
                : QStringLiteral("Drill of %1").arg(scope);
        // Either an answer is taken or Next goes on, never both: answer() and goOn() hold to the
        // same rule by graded().
        v.answering = !graded;
        v.status =
            QStringLiteral("Right %1   Wrong %2").arg(m_drill->right()).arg(m_drill->wrong());
        v.next = {true, graded};
        v.end.shown = true;
        v.focus = graded ? QuestionView::Focus::Next : QuestionView::Focus::Question;
    } else if (m_mode == Mode::Exam) {
        const Exam::Item& item = m_exam->item(m_examShown);
        v.question = item.question;
        v.place = placeText(item.question, m_examShown, m_exam->count());
        // No colour: the chosen answer's button stays pressed in, and the
        // row below says which it is.
        v.answering = true;
        v.choosing = true;
        // 0 while the question is blank; the tests of v.chosen below rest on that.
        v.chosen = m_exam->answer(m_examShown);
        v.status = v.chosen ? QStringLiteral("Your answer: %1").arg(letter(v.chosen))
                            : QStringLiteral("No answer yet");
        v.heading = QStringLiteral("Practice exam");
        // Back and Next stay shown at both ends of the exam; the second value says whether there
        // is a question that way, by the same tests as goBack and goOn.
        v.back = {true, m_examShown > 0};
        v.next = {true, m_examShown + 1 < m_exam->count()};
        v.blank = {true, v.chosen != 0};
        v.finish.shown = true;
        v.end.shown = true;
        const bool last = m_examShown + 1 == m_exam->count();
        // A blank question keeps the focus on itself, so that Enter does not pass over it; an
        // answered one hands it to Next, or to Finish on the last.
        v.focus = !v.chosen ? QuestionView::Focus::Question
                  : last    ? QuestionView::Focus::Finish
                            : QuestionView::Focus::Next;
    } else if (m_mode == Mode::Reviewing) {
        // What openMissed stored, so that this page is the same for a missed question of an exam
        // and of a drill.
        v.question = m_reviewQuestion;
        v.place = m_reviewPlace;
        const int key = m_pool.questions[m_reviewQuestion].key;
        v.rightMarked = key;
        // A blank is 0 and differs from every key, so it yields 0 here as well and no answer is
        // marked wrong.
        v.wrongMarked = m_reviewGiven != key ? m_reviewGiven : 0;
        // A grade is there only after an exam. A drill's missed question comes without the answer
        // given, so nothing is said of one rather than calling it blank.
        v.status = m_reviewGiven ? QStringLiteral("Your answer: %1").arg(letter(m_reviewGiven))
                                 : (m_grade ? QStringLiteral("Left blank") : QString());
        // Tried in order: a wrong answer given, a blank in an exam, then a drill's question, for
        // which only the key is named.
        v.verdict = m_reviewGiven && m_reviewGiven != key
                        ? QStringLiteral("The answer is %1; yours was %2.")
                              .arg(letter(key), letter(m_reviewGiven))
                    : m_grade
                        ? QStringLiteral("The answer is %1; you left it blank.").arg(letter(key))
                        : QStringLiteral("The answer is %1.").arg(letter(key));
        v.heading = m_grade ? QStringLiteral("Missed in practice exam %1").arg(m_examNumber)
                            : QStringLiteral("Missed in the drill");
        v.result.shown = true;
        v.focus = QuestionView::Focus::Result;
    } else {
        // The start and result pages show no question; leaving here keeps the lookups below from
        // using an index nobody set.
        return v;
    }
    const StudyQuestion& q = m_pool.questions[v.question];
    // value() gives an empty entry for an index outside the list, so a question without a
    // sub-element or group gets an empty title.
    v.subelement = m_pool.subelements.value(q.subelement).title;
    v.group = m_pool.groups.value(q.group).title;
    v.text = q.text;
    v.answers = q.answers;
    // The explanation once there is a grade: a drill's, or a missed one's.
    const bool graded = (m_mode == Mode::Drill && m_drill->graded()) || m_mode == Mode::Reviewing;
    // An exam under way shows no explanation, not even for an answered question, as it would give
    // the key away before Finish.
    if (graded) {
        v.why = m_notes.notes(v.question);
        if (!v.why.isEmpty()) {
            // The choice to hide holds from one question to the next. The hint is set only where
            // there is an explanation to show or hide.
            v.whyShown = !m_notesHidden;
            v.whyHint = m_notesHidden ? QStringLiteral("E shows the explanation")
                                      : QStringLiteral("E hides the explanation");
        }
    }
    // The key is tested first, so the right answer keeps its note whatever was chosen. "your
    // answer" alone appears only in an exam, where nothing is graded yet.
    for (int n = 1; n <= 4; ++n) {
        QString& note = v.notes[static_cast<size_t>(n - 1)];
        if (n == v.rightMarked)
            note = QStringLiteral("right answer");
        else if (n == v.wrongMarked)
            note = QStringLiteral("your answer, wrong");
        else if (v.choosing && n == v.chosen)
            note = QStringLiteral("your answer");
    }
    return v;
}

// Shows the exam's result or the drill's. Starting either one drops the other, so at most one of
// the two branches has anything to show.
ResultView PracticeSession::resultView() const {
    ResultView v;
    if (m_grade && m_exam) {
        const ExamGrade& g = *m_grade;
        v.title = QStringLiteral("Practice exam %1").arg(m_examNumber);
        v.score = QStringLiteral("Score: %1 of %2").arg(g.score).arg(g.questions);
        v.passMark = QStringLiteral("Pass mark: %1 of %2").arg(g.passMark).arg(g.questions);
        v.verdict = g.passed ? QStringLiteral("Passed") : QStringLiteral("Not passed");
        QStringList lines;
        for (const SubelementScore& s : g.bySubelement)
            lines << QStringLiteral("%1: %2 of %3")
                         .arg(m_pool.subelements.value(s.subelement).title.simplified())
                         .arg(s.right)
                         .arg(s.questions);
        v.subelements = lines.join(QLatin1Char('\n'));
        v.missedTitle = g.missed.isEmpty() ? QStringLiteral("No question missed")
                                           : QStringLiteral("Missed (Enter opens one):");
        // g.missed holds places in the exam, not questions of the pool, hence the way through
        // item(k). openMissed reads the same list by row, so no line may be left out or moved
        // here.
        for (int k : g.missed) {
            const Exam::Item& item = m_exam->item(k);
            const int given = m_exam->answer(k);
            v.missed << QStringLiteral("%1: right answer %2, %3")
                            .arg(m_pool.questions[item.question].id, letter(item.key),
                                 given ? QStringLiteral("yours %1").arg(letter(given))
                                       : QStringLiteral("blank"));
        }
        // The first line is chosen to begin with; -1 chooses none when the list is empty.
        v.missedRow = g.missed.isEmpty() ? -1 : 0;
    } else if (m_drill) {
        v.title = QStringLiteral("Drill done");
        v.score =
            QStringLiteral("Right: %1   Wrong: %2").arg(m_drill->right()).arg(m_drill->wrong());
        // Unlike the exam's list, this one holds the pool's question indices themselves.
        const QList<int> missed = m_drill->missed();
        v.missedTitle =
            missed.isEmpty() ? QStringLiteral("No question missed") : QStringLiteral("Missed:");
        for (int q : missed)
            v.missed << QStringLiteral("%1: right answer %2")
                            .arg(m_pool.questions[q].id, letter(m_pool.questions[q].key));
        // Each answer of the drill was recorded as it was given, so this chance already counts
        // them.
        v.chanceAfter = chanceToday(m_study.chanceOfPassing(today()));
    }
    v.check = m_study.selfCheck(today()).join(QLatin1Char('\n'));
    return v;
}

// Drops the drill, the exam and its grade, but keeps the scope, the last search and its finds, so
// the start page returns as it was left.
PracticeSession::Reply PracticeSession::showStart() {
    m_mode = Mode::Start;
    m_drill.reset();
    m_exam.reset();
    m_grade.reset();
    // Raised whenever another page or question is put up. Changes within a page, such as a new
    // scope or a cleared answer, leave it alone.
    ++m_showing;
    return {true, {}};
}

PracticeSession::Reply PracticeSession::chooseScope(int row) {
    const QList<DrillScope> scopes = allScopes(m_pool);
    // The row comes from the list on the start page; outside that page or that list the call does
    // nothing.
    if (m_mode != Mode::Start || row < 0 || row >= scopes.size())
        return {};
    m_scope = scopes[row];
    return {true, {}};
}

PracticeSession::Reply PracticeSession::startDrill() {
    // Also allowed from a result, for another drill of the same scope. The memory is read again
    // then, so the answers just given shape the new choice.
    if (m_mode != Mode::Start && m_mode != Mode::Result)
        return {};
    const QDate day = today();
    const QuestionSpan span = scopeSpan(m_pool, m_scope);
    const QList<DrillInput> memory = m_study.memory(day);
    const QList<int> chosen = chooseDrill(memory, day, m_drillCount, span);
    if (!chosen.isEmpty())
        return beginDrill(chosen, DrillKind::Chosen);
    // Nothing due, missed or new: ahead, the most forgotten first.
    const QList<int> ahead = chooseAhead(memory, m_drillCount, span);
    if (!ahead.isEmpty())
        return beginDrill(ahead, DrillKind::Ahead);
    // Reached when neither choice finds a question. The mode and the last result are untouched, so
    // the page stays up behind the message.
    return {false, QStringLiteral("Sorry--%1 holds no questions to drill.")
                       .arg(m_scope.kind == DrillScope::Kind::Pool ? QStringLiteral("the pool")
                                                                   : scopeName(m_pool, m_scope))};
}

// The list must not be empty: questionView asks the new drill for its question at once. Its
// callers see to that.
PracticeSession::Reply PracticeSession::beginDrill(const QList<int>& questions, DrillKind kind) {
    m_exam.reset();
    m_grade.reset();
    m_drill = std::make_unique<Drill>(questions);
    m_drillKind = kind;
    m_mode = Mode::Drill;
    ++m_showing;
    return {true, {}};
}

PracticeSession::Reply PracticeSession::drillStudyNext(int k) {
    if (m_mode != Mode::Start)
        return {};
    // Worked out again, not remembered from the page; the order is that of startView as long as
    // the study and the day are the same.
    const QList<int> weakest = weakestGroups(m_study.groupChances(today()), studyNextCount);
    if (k < 0 || k >= weakest.size())
        return {};
    // The scope stays on this group after the drill, so the start page then shows it as chosen.
    m_scope = {DrillScope::Kind::Group, weakest[k]};
    return startDrill();
}

PracticeSession::Reply PracticeSession::search(const QString& text) {
    if (m_mode != Mode::Start)
        return {};
    // Runs of blanks become one and the ends are trimmed: "  ohm   law " is searched, and later
    // shown, as "ohm law".
    m_searchText = text.simplified();
    m_found = searchQuestions(m_pool, m_searchText, maxFound);
    return {true, {}};
}

PracticeSession::Reply PracticeSession::toggleNotes() {
    if (!questionShown())
        return {};
    // One setting for the whole session, not for the question on show.
    m_notesHidden = !m_notesHidden;
    return {true, {}};
}

PracticeSession::Reply PracticeSession::openFound(int row) {
    if (m_mode != Mode::Start || row < 0 || row >= m_found.size())
        return {};
    // A drill of a single question, graded and written to the journal like any other. The scope is
    // not changed by it.
    return beginDrill({m_found[row]}, DrillKind::Found);
}

PracticeSession::Reply PracticeSession::startExam() {
    if (m_mode != Mode::Start && m_mode != Mode::Result)
        return {};
    // The generator is made anew for every exam, so with a seed set each exam of the session
    // starts from the same state; without one the system's random source seeds it.
    std::mt19937_64 random(m_seed ? *m_seed : std::random_device{}());
    const QList<int> drawn = drawExam(m_pool.groupSpans(), random);
    // Tested before anything is reset, so a refusal leaves the last result in place.
    if (drawn.isEmpty())
        return {false, QStringLiteral("Sorry--the pool holds no groups to draw an exam from.")};
    QList<Exam::Item> items;
    // The key and the sub-element travel with the question, so the exam can be graded and scored
    // by sub-element without the pool.
    for (int q : drawn)
        items.append({q, m_pool.questions[q].key, m_pool.questions[q].subelement});
    m_drill.reset();
    m_exam = std::make_unique<Exam>(items);
    m_grade.reset();
    m_examShown = 0;
    // 0 means no number taken yet. finishExam takes one, so an exam given up before Finish uses
    // none.
    m_examNumber = 0;
    m_examWritten = 0;
    m_mode = Mode::Exam;
    ++m_showing;
    return {true, {}};
}

PracticeSession::Answered PracticeSession::answer(int n) {
    Answered out;
    if (m_mode == Mode::Exam) {
        // Kept in the exam only: it can be changed or cleared, and nothing reaches the journal
        // before finishExam.
        m_exam->setAnswer(m_examShown, n);
        out.changed = true;
        return out;
    }
    // A graded question takes no second answer, so each presentation puts at most one line in the
    // journal.
    if (m_mode != Mode::Drill || m_drill->graded())
        return out;
    const int question = m_drill->shown().question;
    const int key = m_pool.questions[question].key;
    const bool right = n == key;
    // The answer is in the journal before it is shown as graded; when it
    // cannot be written, it is not graded at all.
    const QString error = m_study.record(question, 0, n, right, m_clock());
    // The drill is left as it was, still ungraded, so the same question can be answered again. The
    // 0 given to record marks an answer outside any exam.
    if (!error.isEmpty()) {
        out.notice = error + QStringLiteral("\rThe answer is not graded; answer again to retry.");
        return out;
    }
    out.graded = m_drill->grade(n, key);
    out.changed = true;
    return out;
}

PracticeSession::Reply PracticeSession::goOn() {
    if (m_mode == Mode::Drill) {
        // An ungraded question cannot be passed over; ending the drill is the only other way on.
        if (!m_drill->graded())
            return {};
        m_drill->next();
        // The drill is kept at its end, since resultView and openMissed read it.
        if (m_drill->atEnd())
            m_mode = Mode::Result;
        ++m_showing;
        return {true, {}};
    }
    // Stops at the last question: with 35 in the exam, index 33 goes on to 34 and 34 stays. Only
    // finishExam leads from there to the result.
    if (m_mode == Mode::Exam && m_examShown + 1 < m_exam->count()) {
        ++m_examShown;
        ++m_showing;
        return {true, {}};
    }
    return {};
}

PracticeSession::Reply PracticeSession::goBack() {
    if (m_mode != Mode::Exam || m_examShown == 0)
        return {};
    --m_examShown;
    ++m_showing;
    return {true, {}};
}

PracticeSession::Reply PracticeSession::clearAnswer() {
    if (m_mode != Mode::Exam)
        return {};
    // 0 is a blank again, as if the question had not been answered.
    m_exam->setAnswer(m_examShown, 0);
    return {true, {}};
}

// An empty text means that there is nothing to ask: no exam is under way, or no question is blank.
QString PracticeSession::finishQuestion() const {
    if (m_mode != Mode::Exam)
        return {};
    const int blanks = m_exam->blanks();
    if (blanks == 0)
        return {};
    return blanks == 1
               ? QStringLiteral("1 question is blank; it counts as wrong.\rFinish the exam?")
               : QStringLiteral("%1 questions are blank; they count as wrong.\rFinish the exam?")
                     .arg(blanks);
}

PracticeSession::Reply PracticeSession::finishExam() {
    if (m_mode != Mode::Exam)
        return {};
    // The exam keeps its number once it has one, so that a Finish after a
    // failed write goes on with the same exam and writes only what is missing.
    if (m_examNumber == 0)
        m_examNumber = m_study.nextExamNumber();
    // Every question, a blank one as a wrong answer, so that it comes back
    // like one.
    const int lines = m_exam->count();
    // One time for all the lines written in this pass. JournalStudy puts an entry after those of
    // equal time, so they keep the order of the exam.
    const QDateTime when = m_clock();
    // The counter is a member and rises only after a line is written. If the third write fails it
    // stands at 2, and the next Finish starts with that third answer.
    for (; m_examWritten < lines; ++m_examWritten) {
        const int k = m_examWritten;
        const Exam::Item& item = m_exam->item(k);
        // A blank gives 0, which equals no key, so it is recorded as wrong.
        const int given = m_exam->answer(k);
        const QString error =
            m_study.record(item.question, m_examNumber, given, given == item.key, when);
        // The mode stays Exam and the number is kept, so Finish can be pressed again.
        if (!error.isEmpty())
            return {false, QStringLiteral("%1\rThe exam is not graded: %2 of its %3 answers are in "
                                          "the journal. Finish again to write the rest.")
                               .arg(error)
                               .arg(m_examWritten)
                               .arg(lines)};
    }
    // Only with every answer in the journal is there a grade. The exam itself is kept for the
    // result page and the missed questions.
    m_grade = gradeExam(*m_exam);
    m_mode = Mode::Result;
    ++m_showing;
    return {true, {}};
}

// Empty where endSession would have nothing to end, so no question is put.
QString PracticeSession::endQuestion() const {
    if (m_mode == Mode::Drill)
        return QStringLiteral("End this drill? The answers given so far are in the journal.");
    // More than 0 written while the mode is still Exam means that a Finish stopped partway.
    if (m_mode == Mode::Exam)
        return m_examWritten == 0
                   ? QStringLiteral("End this practice exam? It is not finished: nothing of it is "
                                    "written to the journal.")
                   : QStringLiteral("End this practice exam? It is not finished: %1 of its "
                                    "answers are in the journal, the rest is not written.")
                         .arg(m_examWritten);
    return {};
}

PracticeSession::Reply PracticeSession::endSession() {
    // A drill with at least one graded answer ends on its result; one with none goes straight to
    // the start page, as does an exam, which has no result without Finish.
    if (m_mode == Mode::Drill && m_drill->right() + m_drill->wrong() > 0) {
        m_mode = Mode::Result;
        ++m_showing;
        return {true, {}};
    }
    if (m_mode == Mode::Drill || m_mode == Mode::Exam)
        return showStart();
    return {};
}

// The row is that of resultView's list. The question, the answer given and the place are stored
// here, and questionView shows them in the Reviewing mode.
PracticeSession::Reply PracticeSession::openMissed(int row) {
    if (m_mode != Mode::Result || row < 0)
        return {};
    if (m_grade && m_exam) {
        if (row >= m_grade->missed.size())
            return {};
        // From the row to the place in the exam, which then finds both the question and the answer
        // given: a row of 0 may stand for the exam's place 6.
        const int k = m_grade->missed[row];
        m_reviewQuestion = m_exam->item(k).question;
        m_reviewGiven = m_exam->answer(k);
        m_reviewPlace = placeText(m_reviewQuestion, k, m_exam->count());
    } else if (m_drill) {
        const QList<int> missed = m_drill->missed();
        if (row >= missed.size())
            return {};
        m_reviewQuestion = missed[row];
        // The drill's list names questions only, so no answer is given; questionView then shows
        // the key alone.
        m_reviewGiven = 0;
        m_reviewPlace = m_pool.questions[m_reviewQuestion].id;
    } else {
        return {};
    }
    m_mode = Mode::Reviewing;
    ++m_showing;
    return {true, {}};
}

PracticeSession::Reply PracticeSession::returnToResult() {
    if (m_mode != Mode::Reviewing)
        return {};
    // The same result as before: the page is not put up anew.
    m_mode = Mode::Result;
    // m_showing is not raised, so the result counts as the page already shown.
    return {true, {}};
}

// True on the last question of an exam, answered or blank; finishQuestion is there to ask about
// the blanks.
bool PracticeSession::enterFinishes() const {
    return m_mode == Mode::Exam && m_exam && m_examShown == m_exam->count() - 1;
}

} // namespace vel::practice
