// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/CommandLine.h"

#include "format/PoolCatalog.h"

namespace vel::practice {

namespace {

// A whole number of decimal digits only, at most max.
std::optional<quint64> number(const QString& text, quint64 max) {
    // The largest quint64, 18446744073709551615, has 20 digits, so longer text is refused before
    // parsing, even where leading zeros would make its value fit.
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    // Checked by hand because toULongLong also takes a sign and surrounding blanks: "+5" and " 5"
    // end here.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    // Twenty digits can still overflow: 99999999999999999999 passes the loop above and leaves ok
    // false.
    if (!ok || value > max)
        return std::nullopt;
    return value;
}

// The options of Qt's own that the application object takes from the
// command line after this, with the number of values each takes: they are
// left to it (-geometry 1366x768+0+0 sizes the window on X11).
int qtOptionValues(const QString& a) {
    // Matched whole and with one dash, so "-platform=xcb" is not found here and the parser reports
    // it as an unknown option.
    static const QStringList withValue{
        QStringLiteral("-platform"),      QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"), QStringLiteral("-display"),
        QStringLiteral("-geometry"),      QStringLiteral("-qwindowgeometry"),
        QStringLiteral("-style"),         QStringLiteral("-stylesheet"),
        QStringLiteral("-qwindowtitle"),  QStringLiteral("-qwindowicon"),
        QStringLiteral("-session"),       QStringLiteral("-plugin")};
    if (withValue.contains(a))
        return 1;
    if (a == QLatin1String("-reverse"))
        return 0;
    // Not one of Qt's; 0 could not say this, as it stands for an option without a value.
    return -1;
}

} // namespace

// Reads the arguments once from left to right and returns at the first mistake with error set, the
// fields read so far still filled in, so error must be looked at before the rest. The list must
// not hold the program's own name, which would be taken for the folder. What depends on several
// options together is settled after the loop.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine c;
    // c.start always holds some value, so it cannot tell a start that was asked for from the
    // default.
    bool startGiven = false;
    bool dirGiven = false;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& a = arguments[k];
        // Takes the argument after the option and moves k onto it, so that the loop does not read
        // it again as an option. It is taken whatever it looks like: "--pool --exam" gives --pool
        // the value "--exam", which its own check then refuses. With nothing left, error is
        // already set and the caller only returns.
        auto value = [&](const QString& option) -> std::optional<QString> {
            if (k + 1 >= arguments.size()) {
                c.error = QStringLiteral("option %1 needs a value").arg(option);
                return std::nullopt;
            }
            return arguments[++k];
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            // The loop goes on, so a mistake after --help still sets error beside help.
            c.help = true;
        } else if (a == QLatin1String("--drill") || a == QLatin1String("--exam")) {
            const Start s = a == QLatin1String("--drill") ? Start::Drill : Start::Exam;
            // The same option twice does no harm; only the two different ones contradict each
            // other.
            if (startGiven && s != c.start) {
                c.error = QStringLiteral("--drill and --exam cannot both be given");
                return c;
            }
            startGiven = true;
            c.start = s;
        } else if (a == QLatin1String("--pool")) {
            const std::optional<QString> v = value(a);
            if (!v)
                return c;
            const QString letter = v->toUpper();
            // The size comes first because an empty value has no letter[0].
            if (letter.size() != 1 || !poolOfLetter(letter[0])) {
                c.error =
                    QStringLiteral("--pool takes one of the letters N, T, G, A or E, not '%1'")
                        .arg(*v);
                return c;
            }
            c.pool = letter[0];
        } else if (a == QLatin1String("--group") || a == QLatin1String("--subelement")) {
            const std::optional<QString> v = value(a);
            if (!v)
                return c;
            const bool group = a == QLatin1String("--group");
            // A title letter, the sub-element's digit, and for a group its letter.
            const QString id = v->toUpper();
            // The length is tested first, so that the indexing after it stays inside the text. T5C
            // passes as a group: three characters, a pool's letter, a digit, a letter from A to Z.
            // Only the form is checked, not whether the pool has such a group.
            const bool form = id.size() == (group ? 3 : 2) && poolOfLetter(id[0]) &&
                              id[1].isDigit() && (!group || (id[2] >= u'A' && id[2] <= u'Z'));
            if (!form) {
                c.error =
                    group
                        ? QStringLiteral("--group takes a group's id such as T5C, not '%1'").arg(*v)
                        : QStringLiteral("--subelement takes a sub-element's id such as "
                                         "T5, not '%1'")
                              .arg(*v);
                return c;
            }
            // Both options fill scope, so a second one is refused even when it repeats the same
            // id.
            if (!c.scope.isEmpty()) {
                c.error = QStringLiteral("only one of --group and --subelement may be given, once");
                return c;
            }
            c.scope = id;
        } else if (a == QLatin1String("--count")) {
            const std::optional<QString> v = value(a);
            if (!v)
                return c;
            const std::optional<quint64> n = number(*v, maxDrillCount);
            // number() accepts 0, so a drill of no questions has to be refused here.
            if (!n || *n == 0) {
                c.error = QStringLiteral("--count takes a whole number from 1 to %1, not '%2'")
                              .arg(maxDrillCount)
                              .arg(*v);
                return c;
            }
            c.count = static_cast<int>(*n);
        } else if (a == QLatin1String("--seed")) {
            const std::optional<QString> v = value(a);
            if (!v)
                return c;
            // All bits set is the largest quint64, so only an overflow is refused for its size; 0
            // is a seed like any other.
            const std::optional<quint64> n = number(*v, ~quint64(0));
            if (!n) {
                c.error = QStringLiteral("--seed takes a whole number from 0 to %1, not '%2'")
                              .arg(~quint64(0))
                              .arg(*v);
                return c;
            }
            c.seed = *n;
        } else if (const int values = qtOptionValues(a); values >= 0) {
            // For the last of three arguments k is 2: -geometry there needs index 3 and fails,
            // while -reverse, with no value, passes.
            if (k + values >= arguments.size()) {
                c.error = QStringLiteral("option %1 needs a value").arg(a);
                return c;
            }
            // Keeps an earlier true, so that a later -style does not clear it.
            c.placed = c.placed || a == QLatin1String("-geometry") ||
                       a == QLatin1String("-qwindowgeometry");
            // Steps over the value, or "1366x768+0+0" would be read next as the folder.
            k += values;
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            // A lone "-" goes on to be the folder's name; a folder whose name begins with a dash
            // has to be given as "./-name".
            c.error = QStringLiteral("unknown option '%1'").arg(a);
            return c;
        } else {
            // A flag, not a test of c.dir, so that an empty argument counts as the one folder too.
            if (dirGiven) {
                c.error = QStringLiteral("only one folder may be given, not also '%1'").arg(a);
                return c;
            }
            dirGiven = true;
            c.dir = a;
        }
    }
    // Done after the loop so that the order of the options does not matter: "--pool G --group T5C"
    // and the reverse both fail here.
    if (!c.scope.isEmpty()) {
        // The id names its pool; a drill of it starts at once.
        if (!c.pool.isNull() && c.pool != c.scope[0]) {
            c.error =
                QStringLiteral("%1 is not of the pool %2 named by --pool").arg(c.scope, c.pool);
            return c;
        }
        // Only an --exam that was really given conflicts; --drill beside a group merely says the
        // same twice.
        if (startGiven && c.start == Start::Exam) {
            c.error = QStringLiteral("a practice exam is of the whole pool: --exam cannot be given "
                                     "with --group or --subelement");
            return c;
        }
        // The form check has already matched this letter to a pool, so it needs no second test.
        c.pool = c.scope[0];
        c.start = Start::Drill;
    }
    return c;
}

QString helpText() {
    // The 20, the 700 and the exit codes are plain text here, while the error for --count prints
    // maxDrillCount; a change to the limit must be made here by hand as well.
    return QStringLiteral(
        "Usage: velmora-practice [--pool LETTER] [--drill | --exam] [--group ID | --subelement "
        "ID]\n"
        "                        [--count N] [--seed N] [DIR]\n"
        "Drill the questions that are due and those you missed, or sit a practice\n"
        "exam drawn like the real one, from the pools of a Velmora program folder.\n"
        "The start page chooses the pool, a sub-element or group to drill, and\n"
        "searches the questions by id or words.\n"
        "\n"
        "  DIR          the program folder (default: the folder of this command)\n"
        "  --pool L     the pool: N, T, G, A or E (default: the lowest pool in force\n"
        "               present, the sample Novice pool only when there is no other)\n"
        "  --drill      start a drill at once\n"
        "  --exam       start a practice exam at once\n"
        "  --group ID   drill the group ID (T5C) at once; its pool is the one it names\n"
        "  --subelement ID  drill the sub-element ID (T5) at once\n"
        "  --count N    the questions of a drill (default 20, at most 700)\n"
        "  --seed N     draw the practice exam from this seed, to repeat it\n"
        "  --help       show this help\n"
        "Qt's own options (-geometry WxH+X+Y, -platform NAME, -style NAME, ...) are\n"
        "left to Qt.\n"
        "\n"
        "The answers are written to the pool's practice journal (practice.Tec, ...)\n"
        "beside the program. Exit codes: 0 done, 1 no pool or a pool refused,\n"
        "2 wrong usage.\n");
}

} // namespace vel::practice
