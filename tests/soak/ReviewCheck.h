// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the soak test and the fuzz targets check after every click: the
// invariants of the review state, worked out here from the pool model
// (format/Pool.h), without the window's index scan, its numbering or its
// steps through the lines.

#include "app/MainForm.h"
#include "format/Pool.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace vel::test {

// Where a question of an open pool stands: its text line, the numbers of its
// sub-element and group (from 1) and its key (1 to 4).
struct QuestionPlace {
    int textLine = 0;
    int sub = 0;
    int group = 0;
    int key = 0;
};

// The layout of a pool that the whole-file check accepted, from its model.
struct PoolShape {
    QList<QuestionPlace> questions; // question q at index q - 1
    QList<int> groupsPerSub;        // the groups of sub-element k at index k - 1
    QHash<int, int> questionAtLine; // text line -> question number

    static PoolShape read(const Pool& pool);
    // The shape of the pool the parse of the lines gives.
    static PoolShape read(const QList<QByteArray>& lines);
    int count() const { return static_cast<int>(questions.size()); }
};

// Checks, with the window at rest between two clicks: the statuses and the
// three counters agree and add up to the question count; FirstUnanswered and
// LastUnanswered are the lowest and highest unanswered questions (0 for
// none); the cursor stands 6 lines past the shown question's text line with
// SubIdx, GroupIdx, QuestionNo and CorrectAnswer its own; Quiet is off; and
// no enabled control leads outside the pool. Returns what is wrong, or an
// empty text when everything holds.
QString checkReview(const TMainForm& form, const PoolShape& shape);

// The main window's arrow and answer buttons that are enabled, in a fixed
// order: Prev, Next, PGroup, NGroup, PSub, NSub, A, B, C, D.
QList<QAbstractButton*> enabledButtons(const TMainForm& form);

// Whether a recorded box is one of the figure reports (a missing, unreadable
// or mangled picture file), which a question naming a figure may raise.
bool isFigureReport(const MessageBox::Record& record);

// A recorded box, readable in a failure message.
QString describe(const MessageBox::Record& record);

} // namespace vel::test
