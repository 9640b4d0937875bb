// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/QuestionNotes.h"

#include "format/Explanations.h"
#include "format/PoolCatalog.h"
#include "format/RuleCitations.h"

namespace vel::practice {

// Gathers problems as text instead of failing, so the caller gets a usable PoolNotes even when the
// explanations are refused. The identities are kept because notes() receives only a question's
// place in the pool.
PoolNotes PoolNotes::read(const QString& dir, const StudyPool& pool) {
    PoolNotes out;
    const QString poolFile = poolFileName(pool.letter);
    out.m_identities = pool.identities();
    const ExplanationsRead read = readExplanations(dir, poolFile);
    if (!read.problem.isEmpty())
        out.m_problems.append(
            QStringLiteral("The explanations %1 are not used: %2.").arg(read.name, read.problem));
    if (read.used()) {
        out.m_explanations = read.set;
        for (const ExplanationProblem& p : read.set.problems)
            out.m_problems.append(explanationProblemText(read.name, p));
        // The count can exceed the problems listed: with 12 counted and 10 listed, ten lines are
        // followed by one saying 2 more.
        if (const int more = read.set.problemCount - int(read.set.problems.size()); more > 0)
            out.m_problems.append(
                QStringLiteral("%1: %2 more records are not used.").arg(read.name).arg(more));
    }
    out.m_citations = readCitations(dir, poolFile, pool.questionCount());
    return out;
}

QuestionNotes PoolNotes::notes(int question) const {
    QuestionNotes out;
    if (question < 0 || question >= m_identities.size())
        return out;
    // Explanations are found by the question's identity, citations below by its place, so
    // m_identities must keep the pool's order.
    if (const Explanation* e = m_explanations.find(m_identities[question])) {
        out.explanation = explanationPlainText(*e);
        out.explanationRich = explanationRichText(*e);
    }
    // The citations may be absent or shorter than the pool; the citation then stays empty and any
    // explanation found is still returned.
    if (m_citations && question < m_citations->size())
        out.citation = citationText(m_citations->at(question));
    return out;
}

} // namespace vel::practice
