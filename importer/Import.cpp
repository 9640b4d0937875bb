// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/Import.h"

#include "format/PoolFile.h"
#include "importer/ImportSteps.h"

#include <QDir>
#include <QFileInfo>

namespace vel::importer {

using namespace steps;

// Runs an import from its inputs to the closed folder, and puts the outcome into words for the
// terminal. One ImportReport goes through the whole run: the steps add errors, refusals and
// results to it, and the run goes on or stops by what it holds after each stage. The text
// functions only read a report, so they are called once the run has filled it. The functions for a
// single line return an empty string where there is nothing to tell, and outputLines and
// errorLines leave such lines out and set the order of the rest.
int PoolReport::figureCount() const {
    int n = 0;
    // A figure with aliasOf set stands for another one and is not counted: three entries of which
    // one is an alias give 2.
    for (const FigureOutput& f : figures)
        n += f.aliasOf.isEmpty() ? 1 : 0;
    return n;
}

namespace {

// What becomes of the review files is read before anything is replaced.
// The shipped sample Novice pool goes aside once the pools are in place.
void planAndCommit(const ImportOptions& options, FolderSession& session, ImportReport& report) {
    // A relative output folder is resolved against the current directory here, ahead of the early
    // return below, so that a check names the full path too.
    report.folder = QDir::cleanPath(QDir(options.outputDir).absolutePath());
    for (PoolReport& pool : report.pools)
        planReview(session.programDir, pool, report);
    planSample(session.programDir, report);
    report.checkOnly = options.checkOnly;
    // The review and sample plans above are made in a check as well, which is how it can tell what
    // would happen. This return comes before planWrite and commitPlan, so neither a check nor a
    // run with a planning error gets as far as the commit.
    if (!report.errors.isEmpty() || options.checkOnly)
        return;
    WritePlan plan = planWrite(session.programDir, report);
    commitPlan(plan, session, report);
    // The sample stays where it is if the commit reported an error, since the imported pools may
    // then not be in place to be opened instead of it.
    if (report.errors.isEmpty() && !report.samplePath.isEmpty())
        moveSampleAside(report);
}

} // namespace

// A run reads its inputs, checks every pool, plans what becomes of the
// program folder and only then commits that plan; each step stops the run
// where it finds an error or a refusal.
ImportReport runImport(const ImportOptions& options) {
    ImportReport report;
    QList<GivenFigure> given;
    loadGivenFigures(options, given, report);
    // Read even if the given figures brought errors, so that one run reports the problems of both
    // inputs.
    const QList<PoolSource> sources = readSources(options, report);
    if (!report.errors.isEmpty()) {
        report.exitCode = ExitFailed;
        return report;
    }

    // A refused source does not end the loop: the sources after it are still checked, and one run
    // tells the problems of them all.
    for (const PoolSource& source : sources)
        checkSource(source, options, given, report);
    // Comes after the loop because only then has each source had its turn with the given figures.
    claimGivenFigures(given, report);
    decideChecked(options, report);
    // Whatever decideChecked settles on other than ExitWritten ends the run here, before the
    // program folder is opened or locked.
    if (report.exitCode != ExitWritten)
        return report;

    // The folder is locked, and an import cut short there finished, before
    // anything of it is read.
    FolderSession session;
    if (!openFolder(options, session, report)) {
        // Closed on this path too, so that a session that was only partly opened is not left
        // behind.
        closeFolder(session, report);
        report.exitCode = ExitFailed;
        return report;
    }
    planAndCommit(options, session, report);
    closeFolder(session, report);
    // Looked at last, after the folder is closed, so that an error from planning or committing
    // turns ExitWritten into ExitFailed. A check passes through here as well.
    if (!report.errors.isEmpty())
        report.exitCode = ExitFailed;
    return report;
}

// Joins the parts that are known. With the name "General", the edition "2023" and the errata
// "second errata" it gives "General pool 2023, second errata"; without a name, "edition 2023,
// second errata"; with none of the three, an empty string, which summaryLine tests for.
QString editionWords(const PoolReport& report) {
    const QString name = poolNameToday(report.pool.letter);
    QString words = name;
    if (!report.edition.isEmpty())
        words += (name.isEmpty() ? QStringLiteral("edition ") : QStringLiteral(" pool ")) +
                 report.edition;
    if (!report.errata.isEmpty())
        words += (words.isEmpty() ? QString() : QStringLiteral(", ")) + report.errata;
    return words;
}

// Empty without a journal, and for a refused pool, whose new edition is not imported. The verb
// follows the count: 1 gives "1 question of the new edition has a history", 2 gives "have".
QString journalSummaryLine(const PoolReport& report) {
    if (report.journalName.isEmpty() || report.refused())
        return QString();
    return QStringLiteral("%1: %2 of the new edition %3 a history")
        .arg(QFileInfo(report.journalName).fileName(),
             counted(report.withHistory, QStringLiteral("question"), QStringLiteral("questions")),
             report.withHistory == 1 ? QStringLiteral("has") : QStringLiteral("have"));
}

QString explanationSummaryLine(const PoolReport& report) {
    if (report.explanationsName.isEmpty() || report.refused())
        return QString();
    const QString name = QFileInfo(report.explanationsName).fileName();
    // With a problem the counts are left out and the reason takes their place.
    if (!report.explanationsProblem.isEmpty())
        return QStringLiteral("%1 is not used: %2").arg(name, report.explanationsProblem);
    const int questions = report.pool.questionCount();
    // Each arg call fills the lowest markers left: the name takes %1, the explained count %2, and
    // the last call's four strings %3 to %6. The first verb follows the explained count and not
    // the total, so 1 of 400 reads "1 of 400 questions has an explanation".
    return QStringLiteral("%1: %2 of %3 %4 an explanation; %5 %6 no question")
        .arg(name)
        .arg(report.explained)
        .arg(counted(questions, QStringLiteral("question"), QStringLiteral("questions")),
             report.explained == 1 ? QStringLiteral("has") : QStringLiteral("have"),
             counted(report.unmatchedExplanations, QStringLiteral("record"),
                     QStringLiteral("records")),
             report.unmatchedExplanations == 1 ? QStringLiteral("matches")
                                               : QStringLiteral("match"));
}

// Unlike its neighbours it always returns text, for a refused pool too. A source that gave no file
// name is shown as "(no pool)", and its counts still follow.
QString summaryLine(const PoolReport& report) {
    const Pool& p = report.pool;
    QString line = report.fileName().isEmpty() ? QStringLiteral("(no pool)") : report.fileName();
    line += QStringLiteral(" from %1: ").arg(report.source);
    if (report.refused())
        line += QStringLiteral("refused (%1); ")
                    .arg(counted(report.refusals.size(), QStringLiteral("problem"),
                                 QStringLiteral("problems")));
    // The comma belongs to the edition words, so without them the counts follow the source or the
    // refusal directly.
    if (const QString words = editionWords(report); !words.isEmpty())
        line += words + QStringLiteral(", ");
    line +=
        QStringList{
            counted(p.questionCount(), QStringLiteral("question"), QStringLiteral("questions")),
            counted(p.subelements.size(), QStringLiteral("sub-element"),
                    QStringLiteral("sub-elements")),
            counted(p.groupCount(), QStringLiteral("group"), QStringLiteral("groups")),
            counted(report.figureCount(), QStringLiteral("figure"), QStringLiteral("figures")),
            counted(report.warnings.size(), QStringLiteral("warning"), QStringLiteral("warnings"))}
            .join(QStringLiteral(", "));
    // Added after the joined list, so it stands behind the warning count: "0 warnings (2 deleted
    // questions skipped)".
    if (report.deleted > 0)
        line += QStringLiteral(" (%1 skipped)")
                    .arg(counted(report.deleted, QStringLiteral("deleted question"),
                                 QStringLiteral("deleted questions")));
    return line;
}

// The same plan is worded in two ways: as done after a run that wrote, and with "would" in a
// check. The function does not test whether the run succeeded; outputLines does that before it
// uses the line.
QString reviewLine(const PoolReport& report, bool checkOnly) {
    const ReviewCarry& r = report.review;
    const QString kept = QDir::toNativeSeparators(r.keptPath);
    // The review is named with the edition it now belongs to, in the words
    // of the summary.
    const QString review = report.edition.isEmpty() && report.errata.isEmpty()
                               ? r.reviewName
                               : r.reviewName + QStringLiteral(" for ") + editionWords(report);
    switch (r.kind) {
    case ReviewCarry::Kind::None:
        return QString();
    case ReviewCarry::Kind::Carried:
        // With 40 carried and 1 unanswered, a run says "40 statuses carried over, 1 question
        // starts unanswered" in substance, while a check puts "would be" and "would start", which
        // need no singular form.
        return QStringLiteral("%1: %2 carried over, %3 unanswered; the earlier review %4 %5")
            .arg(review,
                 counted(r.carried, QStringLiteral("status"), QStringLiteral("statuses")) +
                     (checkOnly ? QStringLiteral(" would be") : QString()),
                 counted(r.unanswered, QStringLiteral("question"), QStringLiteral("questions")) +
                     (checkOnly           ? QStringLiteral(" would start")
                      : r.unanswered == 1 ? QStringLiteral(" starts")
                                          : QStringLiteral(" start")),
                 checkOnly ? QStringLiteral("would be kept as") : QStringLiteral("is kept as"),
                 kept);
    case ReviewCarry::Kind::Unchanged:
        return QStringLiteral("%1: every status stays with its question; the review file is "
                              "left as it is")
            .arg(review);
    case ReviewCarry::Kind::SetAside:
        return QStringLiteral("%1: nothing carried over, as %2; the review file %3 %4")
            .arg(review, r.why,
                 checkOnly ? QStringLiteral("would be set aside as")
                           : QStringLiteral("is set aside as"),
                 kept);
    }
    // Reached only by a kind that none of the cases above names; it gives no line, as None does.
    return QString();
}

// It goes by the name the sample is kept under, so without one there is no line, even if
// samplePath is set.
QString sampleLine(const ImportReport& report) {
    if (report.sampleKept.isEmpty())
        return QString();
    return QStringLiteral("%1: the sample Novice pool that came with Velmora %2 %3, so that "
                          "Velmora opens the pool imported at start")
        .arg(QFileInfo(report.samplePath).fileName(),
             report.checkOnly ? QStringLiteral("would be moved aside as")
                              : QStringLiteral("is moved aside as"),
             QDir::toNativeSeparators(report.sampleKept));
}

// Each pool's lines stay together: summary, review, journal, explanations. What concerns the whole
// folder follows once, after the last pool.
QStringList outputLines(const ImportReport& report) {
    QStringList lines;
    for (const PoolReport& pool : report.pools) {
        lines.append(summaryLine(pool));
        // What becomes of a review is said once it is done, or in a check.
        const bool done =
            report.checkOnly || (report.exitCode == ExitWritten && report.errors.isEmpty());
        // After a failed or refused run the review line is held back, because its words would
        // claim a change that may not have been made. The summary above it is given in any case.
        if (const QString review = reviewLine(pool, report.checkOnly); done && !review.isEmpty())
            lines.append(review);
        if (const QString journal = journalSummaryLine(pool); !journal.isEmpty())
            lines.append(journal);
        if (const QString why = explanationSummaryLine(pool); !why.isEmpty()) {
            // Nested under the explanation line, so a refused pool or one without an explanations
            // file lists no questions here either.
            lines.append(why);
            // What a writer of the missing explanations starts from.
            if (report.checkOnly && !pool.unexplained.isEmpty()) {
                lines.append(QStringLiteral("%1: the questions without one, each as the first "
                                            "line of its record:")
                                 .arg(QFileInfo(pool.explanationsName).fileName()));
                lines += pool.unexplained;
            }
        }
    }
    const QString folder = QDir::toNativeSeparators(report.folder);
    // Not tied to success: files that were written before an error are still named, so that the
    // user knows what changed in the folder.
    if (!report.written.isEmpty())
        lines.append(QStringLiteral("Written: %1 in %2")
                         .arg(report.written.join(QStringLiteral(", ")), folder));
    if (!report.unchanged.isEmpty())
        lines.append(QStringLiteral("Unchanged: %1 in %2")
                         .arg(report.unchanged.join(QStringLiteral(", ")), folder));
    const bool done =
        report.checkOnly || (report.exitCode == ExitWritten && report.errors.isEmpty());
    if (const QString sample = sampleLine(report); done && !sample.isEmpty())
        lines.append(sample);
    return lines;
}

QStringList errorLines(const ImportReport& report) {
    const QString me = QStringLiteral("velmora-import: ");
    QStringList lines;
    for (const PoolReport& pool : report.pools) {
        // A pool without a file name is told by its source, so that its refusals can still be
        // traced to an input.
        const QString name = pool.fileName().isEmpty() ? pool.source : pool.fileName();
        for (const Finding& f : pool.refusals)
            lines.append(me + name + QStringLiteral(": refused: ") + f.message());
        for (const Finding& f : pool.warnings)
            lines.append(me + name + QStringLiteral(": warning: ") + f.message());
        for (const QString& problem : pool.explanationProblems)
            lines.append(me + QStringLiteral("warning: ") + problem);
        // The list may hold fewer problems than were counted, and this line makes up the
        // difference: 25 counted and 20 listed give "5 records not used besides". With equal
        // numbers there is no line.
        if (const qsizetype more = pool.explanationProblemCount - pool.explanationProblems.size();
            more > 0)
            lines.append(
                me + QStringLiteral("warning: %1: %2 not used besides")
                         .arg(QFileInfo(pool.explanationsName).fileName(),
                              counted(more, QStringLiteral("record"), QStringLiteral("records"))));
    }
    for (const Finding& f : report.warnings)
        lines.append(me + QStringLiteral("warning: ") + f.message());
    for (const QString& e : report.errors)
        lines.append(me + QStringLiteral("error: ") + e);
    // A refusal ends the run before the folder is opened, so the line holds without a further
    // test. A failed run may have written some files first, and gets the line only if the written
    // list is empty.
    if (report.exitCode == ExitRefused)
        lines.append(me + QStringLiteral("nothing was written"));
    else if (report.exitCode == ExitFailed && report.written.isEmpty())
        lines.append(me + QStringLiteral("nothing was written"));
    return lines;
}

} // namespace vel::importer
