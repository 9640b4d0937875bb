// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/CarryOver.h"

#include "format/Ansi.h"

#include <algorithm>
#include <deque>
#include <QHash>

namespace vel::importer {
namespace {

// Carries status bytes from one edition of a pool to the next by comparing what the questions say.
// shownQuestions walks a pool, parsing its lines first where it gets lines, and reduces each
// question to folded texts and a key. Both editions need that same reduction before carryReview
// compares them. carryReview finds old positions by lookupKey, copies their statuses and then
// counts the result; no state outlives a call.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// One key for the lookup of a question: its parts joined by a byte no line
// holds.
QByteArray lookupKey(const ShownQuestion& q) {
    QByteArray key = q.text;
    for (const QByteArray& answer : q.answers)
        key += '\n' + answer;
    // Without the separators, answers "ab", "c" and answers "a", "bc" would run together into the
    // same key.
    return key + '\n' + q.key;
}

} // namespace

QByteArray foldedBlanks(QByteArrayView text) {
    QByteArray folded;
    folded.reserve(text.size());
    bool pending = false;
    for (const char c : text) {
        if (isBlank(c)) {
            // A blank is only remembered here and written before the next other character. Leading
            // blanks find folded still empty and trailing ones meet no next character, so " a \t b
            // " gives "a b".
            pending = !folded.isEmpty();
            continue;
        }
        if (pending)
            folded += ' ';
        pending = false;
        folded += c;
    }
    return folded;
}

QList<ShownQuestion> shownQuestions(const Pool& pool) {
    QList<ShownQuestion> questions;
    for (const Subelement& sub : pool.subelements) {
        for (const Group& group : sub.groups) {
            for (const Question& question : group.questions) {
                ShownQuestion q;
                q.text = foldedBlanks(toAnsi(question.text));
                q.key = QByteArray::number(question.key);
                for (size_t a = 0; a < 4; ++a)
                    q.answers[a] = foldedBlanks(toAnsi(question.answers[a]));
                questions.append(q);
            }
        }
    }
    return questions;
}

QList<ShownQuestion> shownQuestions(const StringList& lines, bool extraPool) {
    return shownQuestions(parsePool(lines, extraPool ? QChar(u'E') : QChar()).pool);
}

CarriedReview carryReview(const QList<ShownQuestion>& oldQuestions, QByteArrayView oldStatuses,
                          const QList<ShownQuestion>& newQuestions) {
    CarriedReview result;
    result.fits = oldStatuses.size() == oldQuestions.size();
    result.statuses = QByteArray(newQuestions.size(), unansweredStatus);
    if (result.fits) {
        // The old questions of each content, in file order; each is taken
        // once, the earliest first.
        QHash<QByteArray, std::deque<qsizetype>> unused;
        // Positions go in rising order, so the front of each queue is the earliest old question
        // not used yet.
        for (qsizetype k = 0; k < oldQuestions.size(); ++k)
            unused[lookupKey(oldQuestions[k])].push_back(k);
        for (qsizetype k = 0; k < newQuestions.size(); ++k) {
            const auto found = unused.find(lookupKey(newQuestions[k]));
            // A used-up queue stays in the table: if the old pool held a question twice, its third
            // copy in the new pool stays unanswered.
            if (found == unused.end() || found->empty())
                continue;
            result.statuses[k] = oldStatuses[found->front()];
            found->pop_front();
        }
    }
    for (const char status : std::as_const(result.statuses)) {
        if (status == unansweredStatus)
            ++result.unanswered;
        else
            ++result.carried;
    }
    // Equal bytes alone do not prove the same edition: a review of 255s that fits no old pool
    // could still match the new statuses.
    result.unchanged = result.fits && result.statuses == oldStatuses;
    return result;
}

QString lengthMismatchText(const QString& reviewName, qsizetype statuses, const QString& poolName,
                           qsizetype questions) {
    return QStringLiteral("%1 holds %2 status%3, but the %4 it would follow has %5 question%6")
        .arg(reviewName)
        .arg(statuses)
        .arg(statuses == 1 ? QString() : QStringLiteral("es"))
        .arg(poolName)
        .arg(questions)
        .arg(questions == 1 ? QString() : QStringLiteral("s"));
}

} // namespace vel::importer
