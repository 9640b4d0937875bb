// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/PoolCheck.h"

#include "format/PoolFile.h"
#include "importer/Charset.h"
#include "importer/PoolLayout.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vel::importer {
namespace {

// What a line of the pool file belongs to, by index: the sub-element, the
// group within it and the question within that (-1 where it is none).
struct LineOwner {
    int sub = -1;
    int group = -1;
    int question = -1;
};

// One owner for every line writePoolLines(pool) gives.
std::vector<LineOwner> lineOwners(const Pool& pool) {
    std::vector<LineOwner> owners;
    for (int s = 0; s < int(pool.subelements.size()); ++s) {
        const Subelement& sub = pool.subelements[s];
        // A sub-element has two lines of its own: its header and the number of its groups.
        owners.insert(owners.end(), 2, {s, -1, -1});
        for (int g = 0; g < int(sub.groups.size()); ++g) {
            owners.push_back({s, g, -1});
            for (int q = 0; q < int(sub.groups[g].questions.size()); ++q)
                owners.insert(owners.end(), 6, {s, g, q});
        }
    }
    return owners;
}

// A finding with the line it stands at, for the order of the report.
struct Placed {
    // Counted from 1, as PoolProblem counts, so that findings of both checks can be sorted
    // together.
    int line;
    Finding finding;
};

// The Extra pool's keyword check: there the whole question line is the text.
void checkKeywords(const Pool& pool, QList<Placed>& found) {
    if (pool.letter != u'E')
        return;
    // The number of lines before the one looked at, so a question's own line is line + 1. It
    // advances by the same 2, 1 and 6 lines that writePoolLines gives a sub-element header, a
    // group header and a question.
    int line = 0;
    for (const Subelement& sub : pool.subelements) {
        line += 2;
        for (const Group& group : sub.groups) {
            line += 1;
            for (const Question& q : group.questions) {
                const QByteArray text = toWindows1252(q.text);
                for (const char* keyword : {"SUBELEMENT", "GROUP"}) {
                    if (!beginsWith(text, keyword))
                        continue;
                    const bool isGroup = qstrcmp(keyword, "GROUP") == 0;
                    // The message quotes the start of the question's own text, not the keyword, so
                    // that the reader sees it as it is written in the pool.
                    found.append(
                        {line + 1,
                         {q.id, QStringLiteral("the question text begins with \"%1\": in the "
                                               "Extra pool the whole line is the text, and the "
                                               "program would take it for a %2 header")
                                    .arg(q.text.left(qsizetype(qstrlen(keyword))),
                                         isGroup ? QStringLiteral("group")
                                                 : QStringLiteral("sub-element"))}});
                }
                // Counted whether or not the question was refused, so that the lines of later
                // questions stay right.
                line += 6;
            }
        }
    }
}

// The program's refusal told with the ids of the pool.
Finding explained(const Pool& pool, const PoolProblem& problem) {
    const std::vector<LineOwner> owners = lineOwners(pool);
    // A line outside the pool's own lines gets the default owner, all -1: the three pointers below
    // are then null, and the finding has an empty id, which stands for the whole pool.
    const LineOwner owner = problem.line >= 1 && problem.line <= int(owners.size())
                                ? owners[size_t(problem.line - 1)]
                                : LineOwner{};
    const Subelement* sub = owner.sub >= 0 ? &pool.subelements[owner.sub] : nullptr;
    const Group* group = sub && owner.group >= 0 ? &sub->groups[owner.group] : nullptr;
    const Question* question =
        group && owner.question >= 0 ? &group->questions[owner.question] : nullptr;
    // A limit case that lacks the owner it needs breaks out to the general message below, so the
    // refusal is still reported.
    switch (problem.rule) {
    case PoolRule::SubelementLimit:
        if (sub)
            return Finding{sub->id,
                           QStringLiteral("the sub-element is number %1 of %2; the program's "
                                          "tables hold at most %3 sub-elements")
                               .arg(owner.sub + 1)
                               .arg(pool.subelements.size())
                               .arg(maxSubelements)};
        break;
    case PoolRule::GroupLimit:
        // The group is picked by the limit and not by the problem's line: with a limit of 11,
        // groups[11] is the twelfth, the first past it. The size test keeps that index in range.
        if (sub && sub->groups.size() > maxGroups)
            return Finding{sub->groups[maxGroups].id,
                           QStringLiteral("the group is number %1 of %2 in sub-element %3; the "
                                          "program's tables hold at most %4 groups in a "
                                          "sub-element")
                               .arg(maxGroups + 1)
                               .arg(sub->groups.size())
                               .arg(sub->id)
                               .arg(maxGroups)};
        break;
    case PoolRule::QuestionLimit:
        if (question)
            return Finding{question->id, QStringLiteral("the question is number %1 of %2; the "
                                                        "program's tables hold at most %3 "
                                                        "questions")
                                             .arg(maxQuestions + 1)
                                             .arg(pool.questionCount())
                                             .arg(maxQuestions)};
        break;
    case PoolRule::Layout:
        break;
    }
    // The innermost owner names the finding: the question if there is one, else the group, else
    // the sub-element.
    const QString id = question ? question->id : group ? group->id : sub ? sub->id : QString();
    return Finding{
        id, QStringLiteral("the program would refuse the pool file: %1").arg(problem.message())};
}

} // namespace

// The bytes must be those poolFileBytes gives for this same pool, since a line number found in
// them is looked up in the pool's own lines.
QList<Finding> checkPoolFile(const Pool& pool, const QByteArray& bytes, bool refused) {
    QList<Placed> keywords;
    // Runs before the program's check, whose layout breach is dropped when a keyword finding
    // already accounts for it.
    checkKeywords(pool, keywords);
    QList<Placed> found;
    if (const std::optional<PoolProblem> problem = checkPool(vel::readPoolLines(bytes))) {
        // A limit is reported whatever else is wrong; a breach of the layout
        // only where nothing found before explains it.
        if (problem->rule != PoolRule::Layout || (!refused && keywords.isEmpty()))
            found.append({problem->line, explained(pool, *problem)});
    }
    found += keywords;
    // The sort is stable, so where both checks report the same line, the program's finding,
    // appended first, stays ahead of the keyword one.
    std::stable_sort(found.begin(), found.end(),
                     [](const Placed& a, const Placed& b) { return a.line < b.line; });
    QList<Finding> refusals;
    for (const Placed& p : found)
        refusals.append(p.finding);
    return refusals;
}

} // namespace vel::importer
