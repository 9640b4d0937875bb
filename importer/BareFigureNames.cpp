// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/BareFigureNames.h"

#include "importer/Figures.h"
#include "importer/PoolLayout.h"

#include <QRegularExpression>

namespace vel::importer {
namespace {

// The name the program takes from the text, or empty.
QString shownFigure(const QString& text, QChar letter) {
    const FigurePhrase found = findFigurePhrase(text, letter);
    return found.phrase ? figureName(text, found.name) : QString();
}

} // namespace

int nameBareFigures(Pool& pool, bool strict, QList<Finding>& warnings) {
    // The figures of the pool: the names its questions refer to.
    QStringList names;
    for (const QString& name : figureOrder(figureMentions(pool))) {
        if (namesAFigure(name, pool.letter) && name.contains(u'-'))
            names.append(name);
    }
    if (names.isEmpty())
        return 0;
    QList<QRegularExpression> alone;
    for (const QString& name : names)
        alone.append(QRegularExpression(
            QStringLiteral(R"((?<![\w-])%1(?![\w-]|-?\d))").arg(QRegularExpression::escape(name)),
            QRegularExpression::CaseInsensitiveOption));

    int changed = 0;
    for (Subelement& sub : pool.subelements) {
        for (Group& group : sub.groups) {
            for (Question& q : group.questions) {
                if (!shownFigure(q.text, pool.letter).isEmpty())
                    continue;
                // The first name that stands alone.
                qsizetype at = -1;
                qsizetype figure = -1;
                for (qsizetype i = 0; i < alone.size(); ++i) {
                    const auto m = alone[i].match(q.text);
                    if (m.hasMatch() && (at < 0 || m.capturedStart() < at)) {
                        at = m.capturedStart();
                        figure = i;
                    }
                }
                if (at < 0)
                    continue;
                const QString name = q.text.mid(at, names[figure].size());
                const QString text = q.text.left(at) + QStringLiteral("Figure ") + q.text.mid(at);
                // Only where the program then finds that very figure.
                if (shownFigure(text, pool.letter).compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                // With --strict a line made too long by the word would be
                // refused: the question stays as the document has it.
                if (strict &&
                    questionLine(pool.letter, {q.id, 0, text, {}}).size() > maxLineLength &&
                    questionLine(pool.letter, q).size() <= maxLineLength) {
                    warnings.append(
                        {q.id, QStringLiteral("\"%1\" names figure %1 without the word \"Figure\", "
                                              "and the line has no room for it (--strict): the "
                                              "program will show no figure")
                                   .arg(name)});
                    continue;
                }
                q.text = text;
                ++changed;
                warnings.append(
                    {q.id, QStringLiteral("\"%1\" names figure %1 without the word \"Figure\", so "
                                          "the program would show no figure: written \"Figure "
                                          "%1\"")
                               .arg(name)});
            }
        }
    }
    return changed;
}

} // namespace vel::importer
