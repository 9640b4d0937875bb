// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the learner chooses to study: the whole pool, one sub-element or one
// group (from the start page, its list of the groups to study next, or the
// command line), and the questions a search finds by their id or words.

#include "study/StudyPool.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel::practice {

// The part of the pool a drill takes its questions from.
struct DrillScope {
    enum class Kind { Pool, Subelement, Group };
    Kind kind = Kind::Pool;
    int index = -1; // into the pool's sub-elements or groups
    bool operator==(const DrillScope&) const = default;
};

// Its questions.
QuestionSpan scopeSpan(const StudyPool& pool, const DrillScope& scope);
// How the pages name it: "the whole pool", "sub-element T5", "group T5C".
QString scopeName(const StudyPool& pool, const DrillScope& scope);
// The scope of a sub-element's or a group's id ("T5", "t5c"); none when the
// pool has no such part.
std::optional<DrillScope> findScope(const StudyPool& pool, const QString& id);

// Every scope the start page offers, in order: the whole pool, then each
// sub-element followed by its groups.
QList<DrillScope> allScopes(const StudyPool& pool);
// Its line in that list: "T5C  Reactance and impedance (13 questions)",
// beginning with its id, so that typing the id in the list chooses it.
QString scopeLine(const StudyPool& pool, const DrillScope& scope);

// The questions that a search finds, in pool order, at most limit: where
// the text is the start of a published id ("G4B", "t1a01"), the questions
// whose id begins with it; else those whose text or answers hold every word
// of it, without regard to case.
QList<int> searchQuestions(const StudyPool& pool, const QString& text, int limit);
// A line of the search's list: "G4B13: What is the SWR ...", the text cut
// at about maxChars characters.
QString foundLine(const StudyPool& pool, int question, int maxChars = 110);

} // namespace vel::practice
