// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/ProgressText.h"

#include "format/PoolCatalog.h"

#include <algorithm>

namespace vel::progress {

namespace {

// The program's messages break lines with a lone CR; a terminal wants LF.
QStringList terminalLines(const QString& message) {
    // A message without a CR comes back as one line, so the caller can append the result whatever
    // the message looks like.
    return message.split(QLatin1Char('\r'));
}

// An invalid date shows as a dash, so that a column of the question table or of the exam list is
// never left blank.
QString isoDate(QDate day) {
    return day.isValid() ? day.toString(Qt::ISODate) : QStringLiteral("-");
}

// The journal's problems, on standard error: a refused file, the bad lines
// (the first ten), a torn last line.
void journalProblems(const JournalRead& journal, QStringList& err) {
    // Each journal file gives at most one line here: a refused file gives its own reason, and a
    // torn last line is told only of a file that is in use.
    const QString prefix = QStringLiteral("velmora-progress: ");
    for (const JournalFile& file : journal.files) {
        if (!file.used)
            err << prefix + journalProblemText(file);
        else if (file.tornTail)
            err << prefix + QStringLiteral("the last line of the practice journal %1 lacks its "
                                           "end (a write cut short); it is not used.")
                                .arg(file.name);
    }
    // Two bounds hold the loop: the list's size and the ten lines shown. The remainder is worked
    // out from badLineCount and not from the list, so 13 bad lines give ten texts and then "3
    // more".
    constexpr int shown = 10;
    for (qsizetype k = 0; k < journal.badLines.size() && k < shown; ++k)
        err << prefix + journalBadLineText(journal, journal.badLines[k]);
    if (journal.badLineCount > shown)
        err << prefix + QStringLiteral("... and %1 more lines of the practice journal not in its "
                                       "form.")
                            .arg(journal.badLineCount - shown);
}

// One line for the report on standard output; the reasons for refusing a file go to standard error
// through journalProblems.
QString journalLine(const JournalRead& journal) {
    QStringList used;
    for (const JournalFile& file : journal.files)
        if (file.used)
            used << file.name;
    // This case must come before the next one, which reads files[0] and so needs at least one
    // file.
    if (journal.files.isEmpty())
        return QStringLiteral("Practice journal: none yet.");
    // Files are there but none is in use: the first one stands for them all by name.
    if (used.isEmpty())
        return QStringLiteral("Practice journal: %1 not used.").arg(journal.files[0].name);
    return QStringLiteral("Practice journal: %1 (%2 answers)")
        .arg(used.join(QStringLiteral(", ")))
        .arg(journal.entries.size());
}

// Takes a chance as a fraction from 0 to 1, so 0.5 is shown as 50 percent with one decimal.
QString percent(double chance) {
    return oneDecimal(100.0 * chance) + QLatin1Char('%');
}

// The five groups whose expected share is lowest, lowest first (pool order
// among equals).
QStringList studyNext(const PoolProgress& pool) {
    // The result holds indexes, not groups. The same index is used below for the group's id and
    // title and for its chance, so pool.groups and groupChances must stay in the same order and of
    // the same length.
    const QList<int> groups = weakestGroups(pool.groupChances, 5);
    // A published group title runs to some 200 characters: the first 60 name
    // it on one line of a terminal.
    constexpr int titleWidth = 60;
    // The heading stands even when no group follows it.
    QStringList out{QStringLiteral("Study next:")};
    for (qsizetype k = 0; k < groups.size(); ++k) {
        const StudyGroup& group = pool.pool.groups[groups[k]];
        const QString& title = group.plainTitle;
        // The id is padded on the right to 4 and the chance on the left to 6, which keeps the
        // titles in one column. A title of more than 60 characters is cut to 57 and gets three
        // dots, making 60 again. The title is filled in last, so a percent sign followed by a
        // digit inside it is not taken for a place marker.
        out << QStringLiteral("  %1  %2  %3")
                   .arg(group.id, -4)
                   .arg(percent(pool.groupChances[groups[k]]), 6)
                   .arg(title.size() > titleWidth
                            ? title.left(titleWidth - 3) + QStringLiteral("...")
                            : title);
    }
    return out;
}

// The counts in the heading cover every exam of the list, while the lines below show just its last
// five.
QStringList examLines(const PoolProgress& pool) {
    const QList<PracticeExam>& exams = pool.practiceExams;
    const auto passed =
        std::count_if(exams.begin(), exams.end(), [](const PracticeExam& x) { return x.passed; });
    QStringList out{
        QStringLiteral("Practice exams: %1 taken, %2 passed").arg(exams.size()).arg(passed)};
    // With 7 exams the loop starts at index 2; with 3 the difference is negative and is raised to
    // 0. The template argument is spelled out because the plain 0 is an int and the size a
    // qsizetype, which std::max would not accept together.
    for (qsizetype k = std::max<qsizetype>(0, exams.size() - 5); k < exams.size(); ++k) {
        const PracticeExam& x = exams[k];
        out << QStringLiteral("  %1  exam-%2  %3 of %4  %5")
                   .arg(isoDate(x.day))
                   .arg(x.number)
                   .arg(x.right)
                   .arg(pool.exam.groups)
                   .arg(x.passed ? QStringLiteral("passed") : QStringLiteral("not passed"));
    }
    return out;
}

// The widths 9, 6, 6 and 6 match the heading "Questions  Known  Shaky Unseen  Progress" printed by
// report, so a change to either needs the other changed too. Bar and title are filled in by one
// call, which does not look for markers in the text it has just put in.
QString countsRow(const HoldCounts& h, const QString& title) {
    return QStringLiteral("%1 %2 %3 %4  %5 %6")
        .arg(h.questions(), 9)
        .arg(h.known, 6)
        .arg(h.shaky, 6)
        .arg(h.unseen, 6)
        .arg(textBar(h), title);
}

// What the figures rest on: the weights and the first-sight chance.
QStringList groundsLines(const PoolProgress& pool) {
    // The share given to an unanswered question is shown with the number of first answers behind
    // it, so a reader can judge how much it rests on.
    const LearnerModel& m = pool.learner.model;
    return {QStringLiteral("A question never answered: %1 (from your %2 first answers)")
                .arg(percent(m.firstSight))
                .arg(m.firstAnswers),
            fitOutcomeText(pool.learner.fit.fit)};
}

} // namespace

// The text ends with its own line break and is printed in one piece. Its option list must be kept
// in step with parseCommandLine, and its exit statuses with ExitCode.
QString helpText() {
    return QStringLiteral(
        "Usage: velmora-progress [OPTION]... [DIR]\n"
        "\n"
        "Shows where you stand in each question pool of a Velmora program folder:\n"
        "per sub-element, how many questions you know, how many are shaky (the latest\n"
        "answer wrong, or due again) and how many you never answered, and for the\n"
        "exam (one question drawn from each group, passed with 74 percent) the score\n"
        "you can expect and your chance of passing on a given day.\n"
        "\n"
        "DIR is the program folder (default: the folder this command lies in). The\n"
        "pools are read from DIR/POOLS/ (NOVICE.TST, TECH.TST, GENERAL.TST,\n"
        "ADVANCED.TST, EXTRA.TST), the saved reviews from DIR/review.Nov,\n"
        "review.Tec, ... and the practice journals from DIR/practice.Nov, ...;\n"
        "names are matched without regard to letter case. Nothing is written there\n"
        "but the fit and the state beside each journal (practice.Tec.fit,\n"
        "practice.Tec.state), made again whenever they do not fit the journal.\n"
        "\n"
        "Every answer counts: the journal's, and the review file's first tries for\n"
        "the questions the journal has no line of (on the day it was saved). The\n"
        "FSRS-6 model, with weights fitted to your journal where they predict your\n"
        "later answers better than its defaults, gives each question its chance of\n"
        "recall; a right answer may be a guess among four, and a question never\n"
        "answered has the share of your first answers that were right. The day's\n"
        "own answers count as learnt from the next day. A review file that does not\n"
        "fit its pool, or cannot be read, is reported and not used; a pool that\n"
        "Velmora would refuse is reported and skipped. The report names the groups\n"
        "to study next, the questions due, the practice exams taken, and how good\n"
        "the figures have been for you.\n"
        "\n"
        "Options:\n"
        "      --on DATE    the exam figures for the day DATE, YYYY-MM-DD (default:\n"
        "                   today in UTC)\n"
        "      --pool L     only the pool of the letter L: N, T, G, A or E (the\n"
        "                   sample Novice pool that ships with Velmora is shown only\n"
        "                   when named)\n"
        "      --questions  print a table of every question instead of the report:\n"
        "                   id, reviews, last, stability, difficulty, due, chance\n"
        "      --png FILE   also draw the progress as a PNG picture\n"
        "      --svg FILE   also draw the progress as an SVG picture\n"
        "  -h, --help       show this help and exit\n"
        "A picture holds one section per pool, with a bar per sub-element and a line\n"
        "of the chance of passing at the end of every day with practice.\n"
        "\n"
        "Exit status:\n"
        "  0  every pool present was read and shown\n"
        "  1  no pool was found, or Velmora would refuse a pool (the others are shown)\n"
        "  2  the command line is wrong\n"
        "  3  the folder or a pool file cannot be read, or a picture cannot be written\n");
}

// Walks the arguments once and stops at the first error, leaving out.error set and the other
// fields as far as they were filled. An option given twice keeps its last value. Asking for help
// does not end the walk, so a wrong option after --help is still an error.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine out;
    bool optionsEnded = false;
    QStringList dirs;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A lone "-" counts as a folder name, and after "--" so does every argument, which lets a
        // folder whose name begins with a dash be given.
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            dirs.append(a);
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out.help = true;
        } else if (a == QLatin1String("--questions")) {
            out.questions = true;
        } else if (a == QLatin1String("--on") || a == QLatin1String("--pool") ||
                   a.startsWith(QLatin1String("--on=")) || a.startsWith(QLatin1String("--pool="))) {
            // The branch has let in just the two names, alone or followed by "=", so the first
            // four characters are enough to tell them apart.
            const bool on = a.startsWith(QLatin1String("--on"));
            const QString option = on ? QStringLiteral("--on") : QStringLiteral("--pool");
            QString value;
            // A word longer than the option has "=" right after the name: for "--on=2026-12-24"
            // the name takes 4 characters and the value starts at 5. "--on=" gives an empty value,
            // which the checks below turn down.
            if (a.size() > option.size()) {
                value = a.mid(option.size() + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value whatever it looks like, even with a
                // leading dash, and the step of i keeps it from being read again as an option or
                // folder.
                value = arguments[++i];
            } else {
                out.error = QStringLiteral("option '%1' needs a value").arg(option);
                return out;
            }
            if (on) {
                const QDate day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
                // The text must be a real date and exactly ten characters long, so a day that the
                // calendar lacks, such as 2026-02-30, is an error here.
                if (value.size() != 10 || !day.isValid()) {
                    out.error = QStringLiteral("option '--on' needs a date YYYY-MM-DD, not '%1'")
                                    .arg(value);
                    return out;
                }
                out.on = day;
            } else {
                const QString letters = QStringLiteral("NTGAE");
                // The length has to be tested first: contains looks for a substring, so "NT" or an
                // empty text would be found in the letters too. It also makes sure that there is a
                // first character to take below. Lower case is accepted and stored as upper case.
                if (value.size() != 1 || !letters.contains(value.toUpper())) {
                    out.error = QStringLiteral("option '--pool' needs one of the letters N, T, G, "
                                               "A and E, not '%1'")
                                    .arg(value);
                    return out;
                }
                out.pool = value.toUpper().at(0);
            }
        } else if (a == QLatin1String("--png") || a == QLatin1String("--svg") ||
                   a.startsWith(QLatin1String("--png=")) || a.startsWith(QLatin1String("--svg="))) {
            const bool png = a.startsWith(QLatin1String("--png"));
            QString value;
            // Both names are five characters long, so in a longer word the "=" is at index 5 and
            // the file name starts at 6.
            if (a.size() > 5) {
                value = a.mid(6);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                out.error = QStringLiteral("option '%1' needs a file name").arg(a);
                return out;
            }
            // An empty file name must be an error, because an empty png or svg in the result means
            // that no such picture was asked for. Only the first five characters are quoted, which
            // drops the "=" of "--png=".
            if (value.isEmpty()) {
                out.error = QStringLiteral("option '%1' needs a file name").arg(a.left(5));
                return out;
            }
            (png ? out.png : out.svg) = value;
        } else {
            out.error = QStringLiteral("unknown option '%1'").arg(a);
            return out;
        }
    }
    // Counted after the loop, so a wrong option is reported before a second folder.
    if (dirs.size() > 1) {
        out.error = QStringLiteral("only one program folder may be given");
        return out;
    }
    if (!dirs.isEmpty())
        out.dir = dirs.constFirst();
    return out;
}

BarCuts barCuts(const Tally& t, int width) {
    const int total = t.right + t.wrong + t.unanswered;
    // Without anything to share out there is no total to divide by. Both cuts at 0 make textBar
    // draw a bar of dots only.
    if (total <= 0 || width <= 0)
        return {0, 0};
    // Each share its whole cells, and the cells left over to the largest
    // remainders; between equal remainders to the smaller share (whose
    // sliver shows; the larger has more whole cells already), then right
    // before wrong before to go. So a larger share never gets fewer cells
    // than a smaller one, and a share of zero none.
    const int shares[3] = {t.right, t.wrong, t.unanswered};
    // For shares of 10, 5 and 20 and a width of 20 the total is 35. The whole cells are 5, 2 and
    // 11 with remainders 25, 30 and 15, which leaves 2 cells. They go to wrong and then right,
    // giving 6, 3 and 11, so the cuts are 6 and 9.
    int cells[3];
    qint64 rest[3];
    int left = width;
    for (int k = 0; k < 3; ++k) {
        // The product is formed in 64 bits, since width times a share could pass the range of int
        // before the division brings it down.
        const qint64 scaled = qint64(width) * shares[k];
        cells[k] = int(scaled / total);
        rest[k] = scaled % total;
        left -= cells[k];
    }
    // The indexes are sorted rather than the cells, so the cells keep their places. The sort must
    // be stable: shares equal in both remainder and size stay in the order right, wrong,
    // unanswered.
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int a, int b) {
        return rest[a] != rest[b] ? rest[a] > rest[b] : shares[a] < shares[b];
    });
    // The remainders add up to left times the total and each is below the total, so left is at
    // most 2 and order is never overrun. For the same reason left is smaller than the number of
    // remainders above zero, and a share of zero gets no cell.
    for (int k = 0; k < left; ++k)
        ++cells[order[k]];
    // The cuts are running sums; the unanswered part needs none, being whatever lies between the
    // second cut and the width.
    return {cells[0], cells[0] + cells[1]};
}

// Known takes the place of right, shaky of wrong and unseen of unanswered, so both kinds of count
// are divided by the same rule. The values must follow the order of Tally's fields.
BarCuts barCuts(const HoldCounts& h, int width) {
    return barCuts(Tally{h.questions(), h.known, h.shaky, h.unseen}, width);
}

QString textBar(const HoldCounts& h) {
    return textBar(Tally{h.questions(), h.known, h.shaky, h.unseen});
}

QString textBar(const Tally& t) {
    // The bar starts as all dots and is written over only up to the second cut. Shares of 10, 5
    // and 20 give six #, three x and eleven dots.
    const BarCuts cuts = barCuts(t, textBarWidth);
    QString bar(textBarWidth, QLatin1Char('.'));
    for (int k = 0; k < cuts.wrongEnd; ++k)
        bar[k] = k < cuts.rightEnd ? QLatin1Char('#') : QLatin1Char('x');
    return QLatin1Char('[') + bar + QLatin1Char(']');
}

QString expectedScoreLine(const ExamOdds& odds) {
    return QStringLiteral("Expected score: %1 of %2")
        .arg(oneDecimal(odds.expected))
        .arg(odds.groups);
}

QString chanceLine(const ExamOdds& odds) {
    // The last percent sign has no digit after it, so arg leaves it in the text as it is.
    return QStringLiteral("Chance of passing: %1%").arg(oneDecimal(100.0 * odds.chance));
}

QString dayLine(QDate day) {
    return QStringLiteral("On %1 (UTC):").arg(isoDate(day));
}

QStringList questionTable(const FolderProgress& folder) {
    QStringList out{QStringLiteral("id\treviews\tlast\tstability\tdifficulty\tdue\tchance")};
    for (const PoolProgress& pool : folder.pools) {
        // A pool that was not read adds no rows and no message here; its problem is told by
        // report.
        if (pool.state != PoolState::Read)
            continue;
        // Memories and questions share one index, so row q joins the id of a question to the
        // memory of that same question.
        for (int q = 0; q < pool.memories.size(); ++q) {
            const QuestionMemory& m = pool.memories[q];
            // Numbers are written with a fixed count of decimals. The chance is the one of a right
            // answer on the pool's day, in percent but without a sign.
            out << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                       .arg(pool.pool.questions[q].id)
                       .arg(m.reviews())
                       .arg(isoDate(m.lastReview()))
                       .arg(m.state().stability, 0, 'f', 4)
                       .arg(m.state().difficulty, 0, 'f', 4)
                       .arg(isoDate(m.due(pool.learner.model)))
                       .arg(100.0 * m.rightChanceOn(pool.day, pool.learner.model), 0, 'f', 2);
        }
    }
    return out;
}

// Trouble with the folder as a whole ends the report early; trouble with one pool is told in its
// section and the others still follow. The exit code only rises on the way, so it ends as the
// worst one met.
Report report(const QString& dir, const FolderProgress& folder, QChar poolLetter) {
    Report r;
    const QString prefix = QStringLiteral("velmora-progress: ");
    if (folder.folderMissing) {
        r.err << prefix + QStringLiteral("there is no folder %1").arg(dir);
        r.exitCode = ExitUnreadable;
        return r;
    }
    if (folder.folderUnreadable) {
        r.err << prefix + QStringLiteral("the folder %1 cannot be read").arg(dir);
        r.exitCode = ExitUnreadable;
        return r;
    }
    // These messages are told even when the report goes on; only an unfinished import stops it.
    for (const QString& told : folder.importTold)
        r.err << prefix + told;
    if (folder.importUnfinished) {
        r.err << prefix + QStringLiteral("nothing of %1 is shown: its pools and review files "
                                         "may not belong together")
                              .arg(dir);
        r.exitCode = ExitUnreadable;
        return r;
    }
    // The three cases of an empty list go from the narrow to the general: a pool asked for by
    // letter, then only the sample present, then no pool at all. The last test would hide the
    // other two if it came first.
    if (folder.pools.isEmpty() && !poolLetter.isNull()) {
        r.err << prefix + QStringLiteral("no %1 pool in %2POOLS/ (%3; any letter case)")
                              .arg(poolName(poolLetter), dir, poolFileName(poolLetter));
        r.exitCode = ExitRefused;
        return r;
    }
    // This is no failure: the note goes to standard output and the exit code stays at ExitShown.
    if (folder.pools.isEmpty() && folder.sampleLeftOut) {
        r.out << QStringLiteral("Only the sample Novice pool that ships with Velmora is here; "
                                "name it with --pool N to see it.");
        return r;
    }
    if (folder.pools.isEmpty()) {
        r.err << prefix + QStringLiteral("no question pool files in %1POOLS/").arg(dir)
              << QStringLiteral("(NOVICE.TST, TECH.TST, GENERAL.TST, ADVANCED.TST or EXTRA.TST; "
                                "any letter case)");
        r.exitCode = ExitRefused;
        return r;
    }
    for (const PoolProgress& pool : folder.pools) {
        if (!r.out.isEmpty())
            r.out << QString();
        r.out << pool.pool.name;
        if (pool.state != PoolState::Read) {
            if (pool.state == PoolState::Refused) {
                r.out << QStringLiteral("Not shown: Velmora refuses this pool file.");
                r.err << terminalLines(pool.problem);
                // The larger code is kept, so a refused pool does not hide an unreadable one met
                // before it. ExitUnreadable is the highest code and can be assigned outright
                // below.
                r.exitCode = std::max<int>(r.exitCode, ExitRefused);
            } else {
                r.out << QStringLiteral("Not shown: the pool file cannot be read.");
                r.err << prefix + pool.problem;
                r.exitCode = ExitUnreadable;
            }
            continue;
        }
        // None of these cases ends the pool's section. An unreadable review file sets the exit
        // code, one that does not fit is told on standard error without changing it, and a missing
        // one is no problem at all.
        const ReviewRead& review = pool.review;
        if (!review.present) {
            r.out << QStringLiteral("Review file: none.");
        } else if (review.unreadable) {
            r.out << QStringLiteral("Review file: %1 cannot be read; it is not used.")
                         .arg(review.name);
            r.err << prefix + QStringLiteral("the review file %1 cannot be read: %2. It is not "
                                             "used.")
                                  .arg(review.name, review.problem);
            r.exitCode = ExitUnreadable;
        } else if (!review.used) {
            r.out << QStringLiteral("Review file: %1 not used.").arg(review.name);
            r.err << prefix + QStringLiteral("the review file %1 does not fit its pool: %2. "
                                             "It is not used.")
                                  .arg(review.name, review.problem);
        } else {
            r.out << QStringLiteral("Review file: %1").arg(review.name);
        }
        r.out << journalLine(pool.journal);
        journalProblems(pool.journal, r.err);
        for (const QString& problem : {pool.learner.fit.problem, pool.learner.stateProblem})
            if (!problem.isEmpty())
                r.err << prefix + problem;
        r.out << QStringLiteral("Questions  Known  Shaky Unseen  Progress");
        // The counts and the pool's sub-elements share one index, so each row gets its title by
        // position.
        for (int s = 0; s < pool.subelementHolds.size(); ++s)
            r.out << countsRow(pool.subelementHolds[s], pool.pool.subelements[s].title);
        r.out << countsRow(pool.holds, QStringLiteral(" Total"));
        r.out << QStringLiteral("(# known, x shaky: missed or due, . never answered; from the "
                                "journal and the review file's first tries)");
        r.out
            << dayLine(pool.day) << expectedScoreLine(pool.exam) << chanceLine(pool.exam)
            << QStringLiteral("Pass mark: %1 of %2").arg(pool.exam.passMark).arg(pool.exam.groups);
        r.out << QStringLiteral("Questions due: %1").arg(pool.dueCount);
        r.out << groundsLines(pool);
        r.out << studyNext(pool);
        r.out << examLines(pool);
        r.out << selfCheckLines(pool.check);
    }
    return r;
}

} // namespace vel::progress
