// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/ProgressText.h"

#include <algorithm>

namespace vel::progress {

namespace {

// The program's messages break lines with a lone CR; a terminal wants LF.
QStringList terminalLines(const QString& message) {
    return message.split(QLatin1Char('\r'));
}

QString countsRow(const Tally& t, const QString& title) {
    return QStringLiteral("%1 %2 %3 %4  %5 %6")
        .arg(t.questions, 9)
        .arg(t.right, 6)
        .arg(t.wrong, 6)
        .arg(t.unanswered, 6)
        .arg(textBar(t), title);
}

} // namespace

QString helpText() {
    return QStringLiteral(
        "Usage: velmora-progress [OPTION]... [DIR]\n"
        "\n"
        "Shows where you stand in each question pool of a Velmora program folder:\n"
        "per sub-element, how many questions you answered right at the first try,\n"
        "how many wrong, and how many are still to go, and for the exam (one question\n"
        "drawn from each group, passed with 74 percent) the score you can expect and\n"
        "your chance of passing today.\n"
        "\n"
        "DIR is the program folder (default: the folder this command lies in). The\n"
        "pools are read from DIR/POOLS/ (NOVICE.TST, TECH.TST, GENERAL.TST,\n"
        "ADVANCED.TST, EXTRA.TST) and the saved reviews from DIR/review.Nov,\n"
        "review.Tec, ...; names are matched without regard to letter case. Nothing\n"
        "is written there.\n"
        "\n"
        "A question right at the first try counts as right in the exam; any other is\n"
        "taken as a guess among the four answers. A pool without a review file counts\n"
        "as all unanswered; a review file that does not fit its pool (another length,\n"
        "or one that cannot be read) is reported and not used. A pool that Velmora\n"
        "would refuse is reported and skipped.\n"
        "\n"
        "Options:\n"
        "      --png FILE   also draw the progress as a PNG picture\n"
        "      --svg FILE   also draw the progress as an SVG picture\n"
        "  -h, --help       show this help and exit\n"
        "A picture holds one section per pool, with a bar per sub-element.\n"
        "\n"
        "Exit status:\n"
        "  0  every pool present was read and shown\n"
        "  1  no pool was found, or Velmora would refuse a pool (the others are shown)\n"
        "  2  the command line is wrong\n"
        "  3  the folder or a pool file cannot be read, or a picture cannot be written\n");
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine out;
    bool optionsEnded = false;
    QStringList dirs;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            dirs.append(a);
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out.help = true;
        } else if (a == QLatin1String("--png") || a == QLatin1String("--svg") ||
                   a.startsWith(QLatin1String("--png=")) || a.startsWith(QLatin1String("--svg="))) {
            const bool png = a.startsWith(QLatin1String("--png"));
            QString value;
            if (a.size() > 5) {
                value = a.mid(6);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                out.error = QStringLiteral("option '%1' needs a file name").arg(a);
                return out;
            }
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
    if (total <= 0 || width <= 0)
        return {0, 0};
    // The cell where a cumulative share ends, rounded half up.
    auto end = [&](int upTo) {
        return static_cast<int>((2LL * width * upTo + total) / (2LL * total));
    };
    return {end(t.right), end(t.right + t.wrong)};
}

QString textBar(const Tally& t) {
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
    return QStringLiteral("Chance of passing: %1%").arg(oneDecimal(100.0 * odds.chance));
}

Report report(const QString& dir, const FolderProgress& folder) {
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
        r.out << pool.title;
        if (pool.state != PoolState::Read) {
            if (pool.state == PoolState::Refused) {
                r.out << QStringLiteral("Not shown: Velmora refuses this pool file.");
                r.err << terminalLines(pool.problem);
                r.exitCode = std::max<int>(r.exitCode, ExitRefused);
            } else {
                r.out << QStringLiteral("Not shown: the pool file cannot be read.");
                r.err << prefix + pool.problem;
                r.exitCode = ExitUnreadable;
            }
            continue;
        }
        const ReviewRead& review = pool.review;
        if (!review.present) {
            r.out << QStringLiteral("Review file: none; every question counts as unanswered.");
        } else if (review.unreadable) {
            r.out << QStringLiteral("Review file: %1 cannot be read; every question counts as "
                                    "unanswered.")
                         .arg(review.name);
            r.err << prefix + QStringLiteral("the review file %1 cannot be read: %2. It is not "
                                             "used.")
                                  .arg(review.name, review.problem);
            r.exitCode = ExitUnreadable;
        } else if (!review.used) {
            r.out << QStringLiteral("Review file: %1 not used; every question counts as "
                                    "unanswered.")
                         .arg(review.name);
            r.err << prefix + QStringLiteral("the review file %1 does not fit its pool: %2. "
                                             "It is not used.")
                                  .arg(review.name, review.problem);
        } else {
            r.out << QStringLiteral("Review file: %1").arg(review.name);
        }
        r.out << QStringLiteral("Questions  Right  Wrong  To Go  Progress");
        for (const SubElementProgress& sub : pool.subElements)
            r.out << countsRow(sub.tally, sub.title);
        r.out << countsRow(pool.total, QStringLiteral(" Total"));
        r.out << QStringLiteral("(# right at the first try, x wrong at the first try, "
                                ". unanswered)");
        r.out
            << expectedScoreLine(pool.exam) << chanceLine(pool.exam)
            << QStringLiteral("Pass mark: %1 of %2").arg(pool.exam.passMark).arg(pool.exam.groups);
    }
    return r;
}

} // namespace vel::progress
