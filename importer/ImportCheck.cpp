// SPDX-License-Identifier: GPL-3.0-or-later
// The second step of a run: each pool read is assembled, fitted to the
// program's limits and checked on the bytes that will be written, and its
// figures are placed. Nothing of the program folder is read.
#include "files/FileNames.h"
#include "format/PoolFile.h"
#include "format/RuleCitations.h"
#include "importer/BareFigureNames.h"
#include "importer/Figures.h"
#include "importer/ImportSteps.h"
#include "importer/PoolCheck.h"
#include "importer/PoolLayout.h"

#include <algorithm>
#include <QSet>

namespace vel::importer::steps {
namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

FigureOutput* findFigure(QList<FigureOutput>& figures, const QString& name) {
    for (FigureOutput& f : figures) {
        if (sameName(f.name, name))
            return &f;
    }
    return nullptr;
}

// The pictures of a .docx that stand after the end of its text.
QList<DocumentPicture> figurePictures(const PoolSource& source) {
    QList<DocumentPicture> pictures;
    for (const DocumentPicture& image : source.images) {
        if (source.parsed.endLine < 0 || image.position > source.parsed.endLine)
            pictures.append(image);
    }
    return pictures;
}

// Keeps the program from taking a phrase that names no figure for a figure
// reference, with a warning for each question so changed.
void unmarkFalseReferences(Pool& pool, QList<Finding>& warnings) {
    for (Subelement& sub : pool.subelements) {
        for (Group& group : sub.groups) {
            for (Question& q : group.questions) {
                // A question still longer than a line is refused (--strict).
                if (q.text.size() > maxLineLength)
                    continue;
                for (const QString& phrase : unmarkFalseFigurePhrases(q.text, pool.letter))
                    warnings.append(
                        {q.id, QStringLiteral("the program would take \"%1\" for a figure "
                                              "reference, though it names no figure: the blank "
                                              "after \"%2\" is written as a no-break space, so "
                                              "the text reads the same and the program looks "
                                              "for no figure")
                                   .arg(phrase, phrase.section(u' ', 0, 0))});
            }
        }
    }
}

// The BMP of a document's picture (decoded by its reader), or empty with
// the reason it has none.
QByteArray documentBitmap(const DocumentPicture& picture, QString& error) {
    const QByteArray bmp = bmpFile(picture.picture);
    if (bmp.isEmpty())
        error = picture.problem.isEmpty() ? QStringLiteral("the document does not hold it")
                                          : picture.problem;
    return bmp;
}

// The document's pictures after its text, in the order of the figure names.
void placeDocumentPictures(PoolReport& report, const PoolSource& source,
                           const QStringList& mentions) {
    const QList<DocumentPicture> pictures = figurePictures(source);
    const QStringList names = figureOrder(mentions);
    if (!pictures.isEmpty() && pictures.size() != names.size()) {
        report.warnings.append(
            {QString(), QStringLiteral("the document holds %1 after its text for %2 (%3): as it "
                                       "cannot be told which is which, none is written")
                            .arg(counted(pictures.size(), QStringLiteral("picture"),
                                         QStringLiteral("pictures")),
                                 counted(names.size(), QStringLiteral("figure name"),
                                         QStringLiteral("figure names")),
                                 names.isEmpty() ? QStringLiteral("none") : names.join(u", "))});
        return;
    }
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        if (!isFigureFileName(names[i]))
            continue;
        const QString from = pictures[i].member.isEmpty() ? pictures[i].relId : pictures[i].member;
        QString error;
        const QByteArray bmp = documentBitmap(pictures[i], error);
        if (bmp.isEmpty()) {
            report.warnings.append({QString(), QStringLiteral("figure %1: its picture %2 cannot "
                                                              "be read (%3); it is not written")
                                                   .arg(names[i], from, error)});
            continue;
        }
        report.figures.append({names[i], bmp, from, QString(), pictures[i].sourcePng});
    }
}

// Pictures given for a name that the pool's questions use (with or without
// its hyphens) replace the document's.
void placeGivenFigures(PoolReport& report, const QStringList& mentions, QList<GivenFigure>& given) {
    for (GivenFigure& g : given) {
        const bool named = std::any_of(mentions.begin(), mentions.end(), [&](const QString& m) {
            return hyphenless(m) == hyphenless(g.output.name);
        });
        if (!named)
            continue;
        g.claimed = true;
        // The file is named as the questions write the name.
        FigureOutput figure = g.output;
        for (const QString& m : mentions) {
            if (sameName(m, figure.name)) {
                figure.name = m;
                break;
            }
        }
        if (FigureOutput* existing = findFigure(report.figures, figure.name))
            *existing = figure;
        else
            report.figures.append(figure);
    }
}

// A reference to a figure that has a picture only under its hyphened name
// gets a copy under its own; returns whether it had one.
bool aliasReference(PoolReport& report, const FigureReference& r, QSet<QString>& shown) {
    const FigureOutput* original = nullptr;
    for (const FigureOutput& f : std::as_const(report.figures)) {
        if (f.aliasOf.isEmpty() && hyphenless(f.name) == hyphenless(r.name))
            original = &f;
    }
    if (!original)
        return false;
    report.warnings.append({r.id, QStringLiteral("\"%1\" names no figure; it is taken for figure "
                                                 "%2, which is written as %3.bmp too")
                                      .arg(r.phrase.trimmed(), original->name, r.name)});
    shown.insert(original->name.toUpper());
    const FigureOutput alias{r.name, original->bmp, original->from, original->name, original->png};
    report.figures.append(alias);
    return true;
}

// Checks one reference the program will follow against the figures.
void checkReference(PoolReport& report, const FigureReference& r, QSet<QString>& shown) {
    if (r.name.isEmpty()) {
        report.warnings.append(
            {r.id, QStringLiteral("the program takes \"%1\" for a figure reference, but no "
                                  "figure name (no digit) follows: it will look for the file "
                                  "\".bmp\"")
                       .arg(r.phrase)});
        return;
    }
    if (!isFigureFileName(r.name)) {
        report.warnings.append({r.id, QStringLiteral("the figure name \"%1\" cannot name a file "
                                                     "in Bitmaps; the program will show no "
                                                     "figure")
                                          .arg(r.name)});
        return;
    }
    if (const FigureOutput* f = findFigure(report.figures, r.name)) {
        shown.insert(f->aliasOf.isEmpty() ? f->name.toUpper() : f->aliasOf.toUpper());
        return;
    }
    if (aliasReference(report, r, shown))
        return;
    report.warnings.append({r.id, QStringLiteral("\"%1\" names figure %2, for which there "
                                                 "is no picture: the program will not find "
                                                 "%2.bmp")
                                      .arg(r.phrase.trimmed(), r.name)});
}

// Gives the pool its figures: the document's pictures in the order of the
// figure names, pictures given by name over them; then checks every
// reference the program will follow against them.
void placeFigures(PoolReport& report, const PoolSource& source, QList<GivenFigure>& given) {
    const QList<FigureReference> references = figureReferences(report.pool);
    const QStringList mentions = figureMentions(report.pool);
    placeDocumentPictures(report, source, mentions);
    placeGivenFigures(report, mentions, given);
    QSet<QString> shown;
    for (const FigureReference& r : references)
        checkReference(report, r, shown);
    for (const FigureOutput& f : std::as_const(report.figures)) {
        if (f.aliasOf.isEmpty() && !shown.contains(f.name.toUpper()))
            report.warnings.append(
                {QString(), QStringLiteral("figure %1 is shown for no question (the program "
                                           "follows only the first figure phrase of a "
                                           "question); it is written all the same")
                                .arg(f.name)});
    }
}

// The pool of a source as assembled, with what its reading found.
PoolReport assembledReport(const PoolSource& source) {
    PoolReport pool;
    pool.source = source.source;
    pool.note = source.note;
    pool.edition = source.parsed.edition;
    pool.errata = source.parsed.errata;
    pool.refusals = source.parsed.refusals;
    pool.warnings = source.parsed.warnings;
    pool.deleted = int(source.parsed.deleted.size());
    // The reader's answer is outside input too: only citations that can
    // stand as a line of their own are kept.
    for (auto it = source.parsed.citations.cbegin(); it != source.parsed.citations.cend(); ++it) {
        if (isCitation(it.value()))
            pool.citations.insert(it.key(), it.value());
    }
    const AssembledPool assembled =
        assemblePool(source.parsed.questions, source.parsed.titles, source.order);
    pool.pool = assembled.pool;
    pool.refusals += assembled.refusals;
    return pool;
}

// A pool of no class of the program, or of a class another input holds too.
void refuseClass(PoolReport& pool, const ImportReport& report) {
    if (pool.fileName().isEmpty())
        pool.refusals.append({QString(), QStringLiteral("the ids begin with %1, which is no "
                                                        "licence class of the program")
                                             .arg(pool.pool.letter)});
    for (const PoolReport& other : report.pools) {
        if (!other.pool.subelements.isEmpty() && other.pool.letter == pool.pool.letter)
            pool.refusals.append(
                {QString(), QStringLiteral("%1 holds the %2 pool too; give one input per pool")
                                .arg(other.source, poolName(pool.pool.letter))});
    }
}

} // namespace

void checkSource(const PoolSource& source, const ImportOptions& options, QList<GivenFigure>& given,
                 ImportReport& report) {
    PoolReport pool = assembledReport(source);
    if (pool.pool.subelements.isEmpty()) {
        if (pool.refusals.isEmpty())
            pool.refusals.append(
                {QString(), QStringLiteral("no question found (a question begins with a line "
                                           "holding its id and its key: \"T1A01 (C)\")")});
        report.pools.append(pool);
        return;
    }
    if (!options.pools.isEmpty() && !options.pools.contains(pool.pool.letter, Qt::CaseInsensitive))
        return;
    refuseClass(pool, report);
    nameBareFigures(pool.pool, options.strict, pool.warnings);
    fitPool(pool.pool, options.strict, pool.refusals, pool.warnings);
    unmarkFalseReferences(pool.pool, pool.warnings);
    // The program's own check decides, on the bytes that will be written.
    pool.bytes = poolFileBytes(pool.pool);
    pool.refusals += checkPoolFile(pool.pool, pool.bytes, pool.refused());
    placeFigures(pool, source, given);
    report.pools.append(pool);
}

void claimGivenFigures(const QList<GivenFigure>& given, ImportReport& report) {
    for (const GivenFigure& g : given) {
        if (g.claimed)
            continue;
        report.unclaimed.append(g.output);
        report.warnings.append({QString(), QStringLiteral("no question of the pools imported "
                                                          "names figure %1 (%2); it is written "
                                                          "all the same")
                                               .arg(g.output.name, g.output.from)});
    }
}

void decideChecked(const ImportOptions& options, ImportReport& report) {
    for (const PoolReport& pool : std::as_const(report.pools)) {
        if (pool.refused())
            report.exitCode = ExitRefused;
    }
    if (report.pools.isEmpty()) {
        report.errors.append(
            QStringLiteral("no pool to import%1")
                .arg(options.pools.isEmpty()
                         ? QString()
                         : QStringLiteral(" among the pools %1").arg(options.pools)));
        report.exitCode = ExitRefused;
    }
}

} // namespace vel::importer::steps
