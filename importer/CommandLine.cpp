// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/CommandLine.h"

namespace vel::importer {

// Turns the program's arguments into import options, supplies the text that describes those
// options, and makes a line of text fit to show on a terminal. The three functions share no state,
// and none of them prints or exits: each hands its result back to the caller. Parsing makes one
// pass from left to right, and a value that follows its option is consumed together with it. The
// first mistake ends the pass with a message in the result's error, which stays empty when the
// arguments were accepted.
QString helpText() {
    // One literal, joined from its pieces by the compiler, so each printed line must carry its own
    // \n. The option names, pool letters and default folder told here are repeated by hand from
    // parseCommandLine: a change there needs the same change here. The doubled backslashes in the
    // examples print as one, the shell's sign that a command goes on.
    return QStringLiteral(
        "Usage: velmora-import [OPTION]... INPUT...\n"
        "\n"
        "Imports published question pools of the amateur-radio licence examinations\n"
        "into a Velmora program folder: each pool becomes POOLS/<NAME>.TST in the\n"
        "layout Velmora reads, and its figures become Bitmaps/<figure>.bmp.\n"
        "\n"
        "INPUT is one of:\n"
        "  a .docx file     a pool as its publisher releases it (Word document)\n"
        "  a PDF file       the same pool as its publisher releases it as a PDF file\n"
        "                   (.pdf, or any file that begins as one); its figures are\n"
        "                   the pictures on the pages after the end of its text\n"
        "  a text file      the same text exported as plain text, UTF-8 or\n"
        "                   Windows-1252, with any line ending\n"
        "  a folder         the layout of Debian's hamexam package (/usr/share/hamexam):\n"
        "                   folders T, G and E with one file per question, or one of\n"
        "                   those folders\n"
        "  --figure [NAME=]FILE\n"
        "                   a picture (PNG, JPEG, BMP, GIF) for a figure, beside the\n"
        "                   inputs above (see Options)\n"
        "The question ids decide the pool: T gives TECH.TST, G GENERAL.TST and\n"
        "E EXTRA.TST (N NOVICE.TST, A ADVANCED.TST).\n"
        "\n"
        "Options:\n"
        "  -o, --output DIR        the program folder to write into (default: the\n"
        "                          folder velmora-import lies in, the program folder it\n"
        "                          was installed into); POOLS/ and Bitmaps/ are made\n"
        "                          there\n"
        "  -p, --pool LETTERS      import only these pools of the inputs (--pool TG)\n"
        "  -f, --figure [NAME=]FILE\n"
        "                          a picture (PNG, JPEG, BMP, GIF) for figure NAME;\n"
        "                          without NAME the file's name without its extension\n"
        "                          (T1.png is figure T1); it replaces the picture a\n"
        "                          .docx or PDF file holds for that figure; may be\n"
        "                          repeated\n"
        "      --strict            refuse a question or answer line longer than 255\n"
        "                          characters instead of shortening it\n"
        "      --check             check and report only; write nothing\n"
        "      --no-sandbox        read the documents even where their reader cannot\n"
        "                          shut itself off with its filter of system calls (a\n"
        "                          kernel without seccomp), which an import otherwise\n"
        "                          refuses (exit status 3); a document made to take\n"
        "                          the reader over could then do whatever you can:\n"
        "                          read, change or delete your files, reach the\n"
        "                          network, start programs. Where the filter can be\n"
        "                          had it is used all the same\n"
        "  -h, --help              show this help and exit\n"
        "\n"
        "The pool file is Windows-1252 text with CR LF line ends; quotes, dashes and\n"
        "characters the character set lacks get plain forms. Errata, the syllabus and\n"
        "deleted questions are skipped; sub-elements and groups come from the question\n"
        "ids, their titles from the header lines (or the ids where those are missing).\n"
        "The pool is the body only: errata and syllabus are never read as questions.\n"
        "A sub-element or group title longer than the 255 characters of a line is\n"
        "shortened at a clause boundary (a comma, semicolon or colon) where there is\n"
        "one, else at a blank, and ended with \"...\"; an answer at a blank; a question\n"
        "keeps its end and loses an aside in parentheses or words from its middle,\n"
        "marked \" ... \". Each shortened title, question or answer is listed as a\n"
        "warning with its id (see --strict, which refuses long questions and answers).\n"
        "\n"
        "A pool is refused, naming the question and the rule, when Velmora could not\n"
        "read it right: a key other than A to D, a question without four answers A to\n"
        "D, an Extra question whose text begins with SUBELEMENT or GROUP, more than 10\n"
        "sub-elements, 11 groups in a sub-element or 700 questions. Nothing at all is\n"
        "written then.\n"
        "\n"
        "Figures: the pictures after the end of a .docx or PDF text are taken, in\n"
        "document order, for the figure names the questions use, in the order of those\n"
        "names. Each is scaled down to fit the figure window's 512 x 320 pixels,\n"
        "keeping its aspect ratio, and written as a BMP file named as the questions\n"
        "refer to it.\n"
        "A reference that lacks only a figure's hyphen (Figure E73 for E7-3) gets a\n"
        "copy under its own name. A warning lists each reference that names no figure.\n"
        "Where Velmora would take \"figure\" or \"diagram\" for a reference though the\n"
        "words after it name no figure, the blank after it is written as a no-break\n"
        "space, so Velmora shows no Figure button there; a warning says so. A question\n"
        "that names a figure of its pool without the word (\"the circuit in E7-3\")\n"
        "gets it (\"in Figure E7-3\"), so Velmora shows its Figure button; a warning\n"
        "says so.\n"
        "\n"
        "One summary line per pool is printed: the pool with the element it is\n"
        "examined as today, its edition and errata where the document's title lines\n"
        "name them (\"Extra (Element 4) pool 2024-2028, 4th errata of February 4,\n"
        "2026\"), questions, sub-elements, groups, figures and warnings; then the files\n"
        "written, with the folder in full. Warnings and refusals go to standard error.\n"
        "(Velmora's window keeps the element numbers of its time: Technician 3A,\n"
        "General 3B, Extra 4B.)\n"
        "\n"
        "The sample Novice pool that comes with Velmora's sources is opened at start\n"
        "before any other class: where POOLS/NOVICE.TST is that sample, byte for\n"
        "byte, an import of another pool moves it aside as POOLS/NOVICE.TST.sample\n"
        "and says so. A Novice pool of your own is never touched.\n"
        "\n"
        "Review files: when a pool replaces an earlier one and the program folder\n"
        "holds the review file of its class (review.Tec for TECH.TST), the statuses\n"
        "follow their questions: a question whose text, four answers and key are\n"
        "unchanged (blanks at the ends and runs of blanks aside) keeps its status,\n"
        "every other question starts unanswered. The earlier review file is kept as\n"
        "review.Tec.kept-<date>, a name Velmora never reads; a review file that fits\n"
        "no pool there (the old pool is missing or cannot be read, or the file's\n"
        "length is not its number of questions) is only set aside under such a name.\n"
        "One line per review file says what was done; --check says what would be.\n"
        "\n"
        "Beside each pool, POOLS/TECH.FCC (for TECH.TST) keeps the FCC rule each\n"
        "question's header line cites (\"T1A03 (B) [97.119(b)(2)]\"), one line a\n"
        "question, empty where it cites none.\n"
        "\n"
        "Explanations: where POOLS/TECH.WHY (for TECH.TST) lies beside a pool, a line\n"
        "says how many questions of the new edition have an explanation in it (it\n"
        "finds them by their texts, answers and key, whatever their ids) and how\n"
        "many of its records match no question; --check then lists each question\n"
        "without one as the first line of the record to write: its id, a TAB and its\n"
        "identity. A record not in the file's form is a warning naming its line.\n"
        "\n"
        "Exit status:\n"
        "  0  the pools were written (with or without warnings)\n"
        "  1  a pool was refused, or there was no pool to import; nothing was written\n"
        "  2  the command line is wrong\n"
        "  3  an input could not be read, or a file could not be written\n"
        "\n"
        "Examples:\n"
        "  velmora-import technician-2026-2030.pdf general-2023-2027-errata6.pdf\n"
        "  velmora-import -o ~/velmora extra-2024-2028-errata4.pdf\n"
        "  velmora-import -o ~/velmora --pool TG \\\n"
        "      --figure /usr/share/hamexam/Tpngs/T1.png \\\n"
        "      --figure /usr/share/hamexam/Tpngs/T2.png \\\n"
        "      --figure /usr/share/hamexam/Tpngs/T3.png \\\n"
        "      --figure G7-1=/usr/share/hamexam/Gpngs/G1.png /usr/share/hamexam\n");
}

QString terminalLine(const QString& line) {
    QString shown;
    // Enough for a line with nothing to escape; each escape makes the result longer than this, and
    // the string then grows by itself.
    shown.reserve(line.size());
    for (QChar c : line) {
        const char16_t u = c.unicode();
        // The range from 0x7F takes in DEL and the C1 controls, among them 0x9B, which some
        // terminals read as the start of a control sequence just like ESC and a bracket. Line feed
        // and carriage return fall under 0x20, so the result stays on one line.
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        // The directional embeddings, overrides, isolates and marks of Unicode. They are invisible
        // themselves but can change the order in which their neighbours are displayed, so that a
        // name would read differently from what it holds.
        const bool reorders = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
                              u == 0x200E || u == 0x200F || u == 0x061C;
        // The width of 2 with '0' as fill keeps small values at two digits: a tab gives \x09, not
        // \x9.
        if (control)
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (reorders)
            shown += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// Expects the arguments without the program's own name, since the element at index 0 is read like
// the others. On an error the options hold whatever was read before it, so the caller must look at
// error before using them.
CommandLine parseCommandLine(const QStringList& arguments, const QString& programFolder) {
    CommandLine out;
    ImportOptions& o = out.options;
    // The default, set first so that -o merely overwrites it.
    o.outputDir = programFolder;
    bool optionsEnded = false;
    bool outputGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // A lone "-" counts as an input, and so does anything after "--": with "-- -odd.txt" the
        // file -odd.txt is an input, not an unknown option.
        if (optionsEnded || !arg.startsWith(u'-') || arg == u"-") {
            o.inputs.append(arg);
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        QString name = arg;
        QString value;
        bool hasValue = false;
        // Only long options are split at "=". Just the first "=" divides, so
        // "--figure=G7-1=G1.png" gives the name --figure and the value G7-1=G1.png. A short option
        // written "-o=dir" keeps its whole text as its name and ends as unknown.
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(u'=')) {
            name = arg.section(u'=', 0, 0);
            value = arg.section(u'=', 1);
            hasValue = true;
        }
        // Leaves the option's value in value, from behind the "=" or from the next argument. An
        // empty value counts as given here ("--output="), so the branches that cannot use one test
        // for it themselves.
        auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= arguments.size()) {
                out.error = QStringLiteral("option %1 needs a value").arg(name);
                return false;
            }
            // Moving i, which is captured by reference, keeps the loop from reading the value
            // again as an input. The value is taken whatever it looks like: "-o --check" names a
            // folder called --check.
            value = arguments[++i];
            return true;
        };
        // For the plain switches: "--check=yes" sets the error and leaves the switch off. The
        // branches need not return, as the test at the end of the loop body does.
        auto noValue = [&]() -> bool {
            if (hasValue)
                out.error = QStringLiteral("option %1 takes no value").arg(name);
            return !hasValue;
        };
        // Help does not end the parse, so a mistake in a later argument is still reported in
        // error, with help set as well.
        if (name == u"-h" || name == u"--help") {
            if (noValue())
                out.help = true;
        } else if (name == u"--strict") {
            if (noValue())
                o.strict = true;
        } else if (name == u"--check") {
            if (noValue())
                o.checkOnly = true;
        } else if (name == u"--no-sandbox") {
            if (noValue())
                o.noSandbox = true;
        } else if (name == u"-o" || name == u"--output") {
            if (!takeValue())
                return out;
            // A flag of its own is needed because outputDir is filled with the default from the
            // start and cannot tell whether -o was seen. The second -o is refused even when it
            // names the same folder.
            if (outputGiven) {
                out.error = QStringLiteral("the output folder is given twice");
                return out;
            }
            if (value.isEmpty()) {
                out.error = QStringLiteral("option %1 needs a folder").arg(name);
                return out;
            }
            outputGiven = true;
            o.outputDir = value;
        } else if (name == u"-p" || name == u"--pool") {
            if (!takeValue())
                return out;
            // Letters add up over repeated options, in the order given, each kept once: "-p t,g -p
            // GN" gives TGN. Commas and blanks merely separate.
            for (QChar c : value) {
                if (c == u',' || c == u' ')
                    continue;
                const QChar letter = c.toUpper();
                if (!QStringLiteral("NTGAE").contains(letter)) {
                    out.error = QStringLiteral("--pool takes the letters N, T, G, A and E, not "
                                               "\"%1\"")
                                    .arg(value);
                    return out;
                }
                if (!o.pools.contains(letter))
                    o.pools += letter;
            }
            // Reached with no letters by "--pool=" or "-p ,". Without this test such an option
            // would leave the same empty pools as no option at all. The letters of an earlier
            // --pool count too, since pools is shared by them.
            if (o.pools.isEmpty()) {
                out.error = QStringLiteral("--pool needs at least one letter");
                return out;
            }
        } else if (name == u"-f" || name == u"--figure") {
            if (!takeValue())
                return out;
            FigureOption figure;
            const qsizetype eq = value.indexOf(u'=');
            // The part before the first "=" is a name only if it is not empty and has no slash. So
            // "G7-1=pics/a=b.png" splits into G7-1 and pics/a=b.png, while "/tmp/a=b/T1.png" stays
            // a path as a whole. A file T=1.png in the current folder has to be written
            // "./T=1.png".
            if (eq > 0 && !value.left(eq).contains(u'/')) {
                figure.name = value.left(eq);
                figure.path = value.mid(eq + 1);
            } else {
                // The name stays empty here, which tells that none was given.
                figure.path = value;
            }
            // Catches "T1=" as well as an empty value.
            if (figure.path.isEmpty()) {
                out.error = QStringLiteral("--figure needs a picture file: --figure "
                                           "[NAME=]FILE");
                return out;
            }
            o.figures.append(figure);
        } else {
            out.error = QStringLiteral("unknown option %1").arg(name);
        }
        // Leaving at the first error keeps a later argument from replacing its message.
        if (!out.error.isEmpty())
            return out;
    }
    // Reached only when no argument was at fault. Pictures given with --figure do not count as
    // inputs, so they alone still give this error; a request for help needs none.
    if (!out.help && o.inputs.isEmpty())
        out.error = QStringLiteral("no input given");
    return out;
}

} // namespace vel::importer
