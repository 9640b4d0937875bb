// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/StudyChoice.h"

#include <QRegularExpression>

namespace vel::practice {

// Turns what the learner picks or types into places in the study pool, and such places back into
// text for the pages. A DrillScope is a kind and an index into the pool's sub-elements or groups;
// findScope and allScopes make scopes, scopeSpan gives the questions of one, and scopeName and
// scopeLine word it. An index outside the pool gives an empty span here, not the whole pool. The
// search works apart from scopes, returning question indexes that foundLine shows.
QuestionSpan scopeSpan(const StudyPool& pool, const DrillScope& scope) {
    switch (scope.kind) {
    case DrillScope::Kind::Subelement:
        if (scope.index >= 0 && scope.index < pool.subelements.size())
            return pool.subelements[scope.index].questions;
        return {};
    case DrillScope::Kind::Group:
        if (scope.index >= 0 && scope.index < pool.groups.size())
            return pool.groups[scope.index].questions;
        return {};
    case DrillScope::Kind::Pool:
        break;
    }
    return {0, pool.questionCount()};
}

QString scopeName(const StudyPool& pool, const DrillScope& scope) {
    switch (scope.kind) {
    case DrillScope::Kind::Subelement:
        // value() gives a default item for an index outside the list, so a stale scope yields a
        // name without an id instead of a bad access.
        return QStringLiteral("sub-element %1").arg(pool.subelements.value(scope.index).id);
    case DrillScope::Kind::Group:
        return QStringLiteral("group %1").arg(pool.groups.value(scope.index).id);
    case DrillScope::Kind::Pool:
        break;
    }
    return QStringLiteral("the whole pool");
}

std::optional<DrillScope> findScope(const StudyPool& pool, const QString& id) {
    const QString wanted = id.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    // Sub-elements are tried before groups, so an id that both had would mean the sub-element.
    for (int s = 0; s < pool.subelements.size(); ++s) {
        if (!pool.subelements[s].id.isEmpty() &&
            pool.subelements[s].id.compare(wanted, Qt::CaseInsensitive) == 0)
            return DrillScope{DrillScope::Kind::Subelement, s};
    }
    for (int g = 0; g < pool.groups.size(); ++g) {
        if (pool.groups[g].id.compare(wanted, Qt::CaseInsensitive) == 0)
            return DrillScope{DrillScope::Kind::Group, g};
    }
    return std::nullopt;
}

QList<DrillScope> allScopes(const StudyPool& pool) {
    // The default scope is the whole pool, with index -1.
    QList<DrillScope> out{DrillScope{}};
    for (int s = 0; s < pool.subelements.size(); ++s) {
        out.append({DrillScope::Kind::Subelement, s});
        for (int g = 0; g < pool.groups.size(); ++g) {
            // All groups are scanned for each sub-element, so they need not stand together in the
            // pool.
            if (pool.groups[g].subelement == s)
                out.append({DrillScope::Kind::Group, g});
        }
    }
    return out;
}

namespace {

// A title as one line: the window's two blanks after its colon made one,
// cut at about 70 characters.
QString shortTitle(const QString& title) {
    const QString line = title.simplified();
    // A title of 71 characters keeps its first 67, and the dots bring it to 70; trimming avoids a
    // blank before them.
    return line.size() > 70 ? line.left(67).trimmed() + QStringLiteral("...") : line;
}

QString questions(int n) {
    return n == 1 ? QStringLiteral("1 question") : QStringLiteral("%1 questions").arg(n);
}

} // namespace

QString scopeLine(const StudyPool& pool, const DrillScope& scope) {
    const int n = scopeSpan(pool, scope).size();
    switch (scope.kind) {
    case DrillScope::Kind::Subelement: {
        // Unlike scopeSpan, this indexes directly, so the scope must be one of this pool's own, as
        // allScopes gives them.
        const StudySubelement& s = pool.subelements[scope.index];
        return QStringLiteral("%1  %2 (%3)").arg(s.id, shortTitle(s.title), questions(n));
    }
    case DrillScope::Kind::Group: {
        const StudyGroup& g = pool.groups[scope.index];
        // One arg() call fills all the places at once, so a percent sign and digit within a title
        // are not taken for a place.
        return QStringLiteral("%1  %2 (%3)")
            .arg(g.id, shortTitle(g.plainTitle.isEmpty() ? g.title : g.plainTitle), questions(n));
    }
    case DrillScope::Kind::Pool:
        break;
    }
    return QStringLiteral("The whole pool (%1)").arg(questions(n));
}

QList<int> searchQuestions(const StudyPool& pool, const QString& text, int limit) {
    QList<int> out;
    const QString wanted = text.simplified();
    if (wanted.isEmpty() || limit <= 0)
        return out;
    // The start of an id: a letter, a digit, then at most a group letter
    // and two digits.
    static const QRegularExpression idStart(
        QStringLiteral("^[A-Za-z][0-9]([A-Za-z]([0-9]{1,2})?)?$"));
    // "T5", "G4B" and "G4B13" pass as starts of ids; "T" alone and "T5C123" do not and are
    // searched as words.
    if (idStart.match(wanted).hasMatch()) {
        for (int q = 0; q < pool.questionCount() && out.size() < limit; ++q) {
            if (pool.questions[q].id.startsWith(wanted, Qt::CaseInsensitive))
                out.append(q);
        }
        // A text shaped like an id that begins none in the pool falls through to the word search.
        if (!out.isEmpty())
            return out;
    }
    const QStringList words = wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int q = 0; q < pool.questionCount() && out.size() < limit; ++q) {
        const StudyQuestion& question = pool.questions[q];
        QString all = question.id + QLatin1Char(' ') + question.text;
        for (const QString& a : question.answers)
            all += QLatin1Char(' ') + a;
        // Words match anywhere, even inside longer words, and in any order: "amp" also finds
        // "ampere". The id is part of the text searched.
        const bool every = std::all_of(words.begin(), words.end(), [&](const QString& w) {
            return all.contains(w, Qt::CaseInsensitive);
        });
        if (every)
            out.append(q);
    }
    return out;
}

QString foundLine(const StudyPool& pool, int question, int maxChars) {
    const StudyQuestion& q = pool.questions[question];
    QString text = q.text.simplified();
    if (text.size() > maxChars) {
        // The search runs back from maxChars, so a word ending right there stays whole. At 110, a
        // last blank at 104 cuts there; one at 40, or none, is not past 55, and the text is cut
        // hard at 110.
        const qsizetype cut = text.lastIndexOf(QLatin1Char(' '), maxChars);
        text = text.left(cut > maxChars / 2 ? cut : maxChars) + QStringLiteral(" ...");
    }
    return q.id + QStringLiteral(": ") + text;
}

} // namespace vel::practice
