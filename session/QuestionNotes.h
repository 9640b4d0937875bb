// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the practice window shows under a question's answers once it is
// graded: the question's explanation and the FCC rule it cites, read from
// beside its pool (POOLS/TECH.WHY, format/Explanations.h, and POOLS/TECH.FCC,
// format/RuleCitations.h), without widgets. An explanation is found by the
// question's identity, so a question the current edition changed has none
// until one is written for it; a citation by the question's place, from a
// file that fits the pool.

#include "format/Explanations.h"
#include "study/StudyPool.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel::practice {

struct QuestionNotes {
    QString explanation;     // plain text, a paragraph a line, no emphasis marks; empty for none
    QString explanationRich; // the same as rich text: a <p> a paragraph, <em> for emphasis
    QString citation;        // "FCC rule: § 97.119(b)(2)", or empty
    bool isEmpty() const { return explanation.isEmpty() && citation.isEmpty(); }
};

// The explanations and citations beside one pool, read once.
class PoolNotes {
public:
    PoolNotes() = default;
    // Those beside the pool of dir (ending with its separator) that pool was
    // read from (study/StudyPool.h's loadStudyPool).
    static PoolNotes read(const QString& dir, const StudyPool& pool);

    // The notes of the question at its place in the pool (from 0); empty
    // ones for a place outside it.
    QuestionNotes notes(int question) const;

    // What is wrong with the explanations file, a line each: refused as a
    // whole, or records of it not used. Empty when nothing is, or there is
    // no file.
    QStringList problems() const { return m_problems; }

private:
    Explanations m_explanations;
    QList<QuestionIdentity> m_identities;
    std::optional<QStringList> m_citations;
    QStringList m_problems;
};

} // namespace vel::practice
