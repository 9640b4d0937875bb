// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A graded answer as a journal line gives it, for the study tests: of the
// question with that identity, on the day at the hour (UTC) and seconds
// after it, right (answer A) or wrong (answer B), in a drill or the
// practice exam of that number.

#include "format/Journal.h"

#include <QDateTime>
#include <QTimeZone>

namespace vel::test {

inline JournalEntry journalAnswer(QuestionIdentity question, QDate day, bool right, int exam = 0,
                                  int second = 0, int hour = 18) {
    JournalEntry e;
    e.day = day;
    e.time = QDateTime(day, QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch() + second;
    e.identity = question;
    e.exam = exam;
    e.answer = right ? 1 : 2;
    e.right = right;
    e.setId("T1A01");
    return e;
}

} // namespace vel::test
