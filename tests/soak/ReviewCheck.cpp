// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak/ReviewCheck.h"

#include "support/TestSupport.h"

#include <QStringList>

namespace vel::test {
namespace {

// Checks the state of a review form against a pool of questions and puts any mismatch into words.
// PoolShape::read flattens the pool's nested subelements, groups and questions into lists and a
// line lookup. checkReview then recomputes counters, cursor position and button states from the
// form's AnswerStatus and that shape, and compares them with what the form holds. It changes
// nothing on the form and returns an empty string when everything agrees. The remaining functions
// list the buttons that can be clicked at the moment, recognize message boxes about picture files
// and describe a box on one line.
QString onOff(bool on) {
    return on ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

} // namespace

PoolShape PoolShape::read(const QList<QByteArray>& lines) {
    return read(parsePool(stringListOf(lines), QChar()).pool);
}

// Subelements and groups are numbered from 1 by position, and the group number restarts in each
// subelement. With 2 groups in the first subelement and 3 in the second, the fourth group overall
// is recorded as sub 2, group 2.
PoolShape PoolShape::read(const Pool& pool) {
    PoolShape shape;
    int sub = 0;
    for (const Subelement& s : pool.subelements) {
        ++sub;
        shape.groupsPerSub.append(static_cast<int>(s.groups.size()));
        int group = 0;
        for (const Group& g : s.groups) {
            ++group;
            for (const Question& q : g.questions) {
                shape.questions.append({q.line, sub, group, q.key});
                // checkReview uses this number, less one, as an index into questions, so the
                // pool's numbers must run from 1 without gaps in the order of this loop.
                shape.questionAtLine.insert(q.line, q.number);
            }
        }
    }
    return shape;
}

QString checkReview(const TMainForm& form, const PoolShape& shape) {
    QStringList wrong;
    const int n = shape.count();
    // Stops at once on a different count, since every later check uses n as the limit for both
    // sides.
    if (form.QuestionCount != n)
        return QStringLiteral("QuestionCount is %1, the pool holds %2 questions")
            .arg(form.QuestionCount)
            .arg(n);

    // Statuses and counters.
    int right = 0, bad = 0, toGo = 0, first = 0, last = 0;
    // Runs through the whole status array, not just the pool, so that a stray write past the last
    // question is noticed too.
    for (int q = 1; q <= maxQuestions; ++q) {
        const uint8_t status = form.AnswerStatus[q];
        if (q > n) {
            if (status != stUnanswered)
                wrong
                    << QStringLiteral("AnswerStatus[%1] beyond the pool is %2").arg(q).arg(status);
            continue;
        }
        // Both bounds stay 0 when nothing is unanswered. In a pool of 5 with only questions 2 and
        // 4 open, toGo is 2, first is 2 and last is 4.
        if (status == stUnanswered) {
            ++toGo;
            if (first == 0)
                first = q;
            last = q;
        } else if (status == stRight) {
            ++right;
        } else {
            // Any value other than stUnanswered and stRight lands here, so an unexpected status
            // counts as a wrong answer.
            ++bad;
        }
    }
    const auto checkCounter = [&](const Label* label, const char* name, int expected) {
        if (label->caption() != QString::number(expected))
            wrong << QStringLiteral("%1 shows '%2', the statuses give %3")
                         .arg(QLatin1String(name), label->caption())
                         .arg(expected);
    };
    checkCounter(form.RightLabel, "Right", right);
    checkCounter(form.WrongLabel, "Wrong", bad);
    checkCounter(form.UnAnsLabel, "To Go", toGo);
    if (form.FirstUnanswered != first)
        wrong << QStringLiteral("FirstUnanswered is %1, the lowest unanswered question is %2")
                     .arg(form.FirstUnanswered)
                     .arg(first);
    if (form.LastUnanswered != last)
        wrong << QStringLiteral("LastUnanswered is %1, the highest unanswered question is %2")
                     .arg(form.LastUnanswered)
                     .arg(last);
    if (form.Quiet)
        wrong << QStringLiteral("Quiet is on between clicks");

    // The cursor and the question shown.
    const int shown = shape.questionAtLine.value(form.LineIdx - 6, 0);
    if (shown == 0) {
        wrong << QStringLiteral("LineIdx %1 does not stand 6 lines past a question's text line")
                     .arg(form.LineIdx);
        // Without a question there is no place to compare with, so the remaining checks are
        // skipped, but the mismatches found so far are still returned.
        return wrong.join(QStringLiteral("; "));
    }
    const QuestionPlace& place = shape.questions[shown - 1];
    if (form.QuestionNo != shown)
        wrong << QStringLiteral("QuestionNo is %1, the cursor stands behind question %2")
                     .arg(form.QuestionNo)
                     .arg(shown);
    if (form.SubIdx != place.sub || form.GroupIdx != place.group)
        wrong << QStringLiteral("SubIdx/GroupIdx are %1/%2, question %3 lies in %4/%5")
                     .arg(form.SubIdx)
                     .arg(form.GroupIdx)
                     .arg(shown)
                     .arg(place.sub)
                     .arg(place.group);
    if (form.CorrectAnswer != place.key)
        wrong << QStringLiteral("CorrectAnswer is %1, question %2 has the key %3")
                     .arg(form.CorrectAnswer)
                     .arg(shown)
                     .arg(place.key);

    // No enabled control leads outside the pool, and none that could go
    // somewhere is disabled.
    const int subs = static_cast<int>(shape.groupsPerSub.size());
    // With group counts 2 and 3, this holds only in subelement 2, group 3. The default 0 covers a
    // pool without subelements.
    const bool lastGroup =
        place.sub == subs && place.group == shape.groupsPerSub.value(subs - 1, 0);
    // The group arrows cross subelement borders: in the first group of subelement 2 the
    // previous-group arrow must still be enabled.
    const struct {
        const QAbstractButton* button;
        const char* name;
        bool expected;
    } arrows[] = {
        {form.PrevBitBtn, "PrevBitBtn", shown != 1},
        {form.NextBitBtn, "NextBitBtn", shown != n},
        {form.PSubBitBtn, "PSubBitBtn", place.sub != 1},
        {form.NSubBitBtn, "NSubBitBtn", place.sub != subs},
        {form.PGroupBitBtn, "PGroupBitBtn", !(place.sub == 1 && place.group == 1)},
        {form.NGroupBitBtn, "NGroupBitBtn", !lastGroup},
    };
    for (const auto& arrow : arrows) {
        if (arrow.button->isEnabled() != arrow.expected)
            wrong << QStringLiteral("%1 is %2 at question %3 of %4")
                         .arg(QLatin1String(arrow.name), onOff(arrow.button->isEnabled()))
                         .arg(shown)
                         .arg(n);
    }
    const bool unansweredAfter = last > shown;
    // The test for 0 is needed because 0 would otherwise count as lying before the shown question.
    // The line above needs none, as 0 is never greater than shown.
    const bool unansweredBefore = first != 0 && first < shown;
    const bool answered = form.AnswerStatus[shown] != stUnanswered;
    for (int k = 1; k <= 4; ++k) {
        const BitBtn* button = form.answerButton(k);
        const QString name = button->objectName();
        // The button's tag holds its current mode, and each mode has its own rules.
        switch (button->tag()) {
        case bmAnswer:
            if (!button->isEnabled())
                wrong << QStringLiteral("%1 is a disabled answer button").arg(name);
            break;
        case bmNextQuestion:
            if (!answered)
                wrong << QStringLiteral("%1 is a next-question button on an unanswered question")
                             .arg(name);
            if (shown == n && button->isEnabled())
                wrong << QStringLiteral("%1 is an enabled next-question button at the last "
                                        "question")
                             .arg(name);
            break;
        case bmJump: {
            if (!answered)
                wrong << QStringLiteral("%1 is a jump button on an unanswered question").arg(name);
            // Buttons 1 and 2 jump forward, 3 and 4 back. With questions 2 and 4 open and 4 shown,
            // the first pair must be disabled and the second enabled.
            const bool target = k <= 2 ? unansweredAfter : unansweredBefore;
            if (button->isEnabled() != target)
                wrong << QStringLiteral("jump button %1 is %2 at question %3 (first/last "
                                        "unanswered %4/%5)")
                             .arg(name, onOff(button->isEnabled()))
                             .arg(shown)
                             .arg(first)
                             .arg(last);
            break;
        }
        default:
            wrong << QStringLiteral("%1 has the unknown mode %2").arg(name).arg(button->tag());
        }
    }
    return wrong.join(QStringLiteral("; "));
}

QList<QAbstractButton*> enabledButtons(const TMainForm& form) {
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(form.PrevBitBtn),
          static_cast<QAbstractButton*>(form.NextBitBtn),
          static_cast<QAbstractButton*>(form.PGroupBitBtn),
          static_cast<QAbstractButton*>(form.NGroupBitBtn),
          static_cast<QAbstractButton*>(form.PSubBitBtn),
          static_cast<QAbstractButton*>(form.NSubBitBtn),
          static_cast<QAbstractButton*>(form.ABitBtn), static_cast<QAbstractButton*>(form.BBitBtn),
          static_cast<QAbstractButton*>(form.CBitBtn),
          static_cast<QAbstractButton*>(form.DBitBtn)}) {
        // isVisibleTo asks whether the button would show if the form did, so the list also works
        // while the form itself is hidden.
        if (button->isEnabled() && button->isVisibleTo(&form))
            buttons.append(button);
    }
    return buttons;
}

bool isFigureReport(const MessageBox::Record& record) {
    if (record.kind != MsgKind::Information || record.buttons != MsgButtons::OK)
        return false;
    // The literals must match the message text character for character, including the carriage
    // returns. The second kind is tested at both ends, leaving the middle free to vary.
    return record.text.startsWith(QLatin1String("Sorry, can' find the picture file\r")) ||
           (record.text.startsWith(QLatin1String("Sorry--")) &&
            (record.text.endsWith(QLatin1String("\rIf another program is using this picture "
                                                "file,\rclose that program and try again.")) ||
             record.text.endsWith(QLatin1String("\rThis picture file must have gotten\rmangled.  "
                                                "Try re-installing the program."))));
}

QString describe(const MessageBox::Record& record) {
    // Indexed by the numeric value of MsgKind, so the order must follow that enum and a new kind
    // needs an entry here.
    static const char* const kinds[] = {"Information", "Confirmation", "Custom", "Error"};
    QString text = record.text;
    // Escapes the carriage returns in a copy, which keeps the description on one line and the
    // record unchanged.
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    // The text goes in last, so a percent sign with a digit inside it is not taken for a
    // placeholder.
    return QStringLiteral("[%1 box, answer %2] %3")
        .arg(QLatin1String(kinds[static_cast<int>(record.kind)]))
        .arg(record.answer)
        .arg(text);
}

} // namespace vel::test
