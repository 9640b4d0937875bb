// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/PoolLayout.h"

#include "format/Ansi.h"
#include "importer/Charset.h"
#include "importer/Figures.h"

#include <algorithm>
#include <QRegularExpression>

namespace vel::importer {
namespace {

// Indexed by the answer's place, 0 to 3, both for the lines written and for the messages of
// fitPool.
const QString letters = QStringLiteral("ABCD");

} // namespace

// Without an id, the characters the program drops are the keyword and
// blanks, which parsePool reads as no id.
QString subelementLine(const Subelement& sub) {
    if (sub.id.isEmpty())
        return QStringLiteral("SUBELEMENT  ") + sub.title;
    // The pool letter is left out of the line: "T1" gives "SUBELEMENT 1 " and then the title.
    return QStringLiteral("SUBELEMENT ") + sub.id.mid(1, 1) + u' ' + sub.title;
}

QString groupLine(const Group& group) {
    if (group.id.isEmpty())
        return QStringLiteral("GROUP   ") + group.title;
    // Sub-element digit and group letter: "T1A" gives "GROUP 1A " and then the title.
    return QStringLiteral("GROUP ") + group.id.mid(1, 2) + u' ' + group.title;
}

QString questionLine(QChar letter, const Question& q) {
    // An Extra question's line has no number before the text, so its prefix is empty and the text
    // may take the whole line.
    if (letter == u'E')
        return q.text;
    if (q.id.isEmpty())
        return QStringLiteral("   ") + q.text;
    // "T1A01" gives "01 " and then the text. Without an id three blanks take the same room.
    return q.id.mid(3, 2) + u' ' + q.text;
}

QString answerLine(int answer, const QString& text) {
    // The answer must be 0 to 3, as it indexes letters unchecked. No blank follows the point, so
    // the prefix is two characters.
    return letters[answer] + QStringLiteral(".") + text;
}

QStringList writePoolLines(const Pool& pool) {
    // The order here is the file's layout: header and group count, then for each group its header
    // and six lines a question (text, key, four answers). lineOwners and checkKeywords in
    // PoolCheck.cpp count lines by the same pattern, so a line added or moved here must be
    // followed there.
    QStringList lines;
    for (const Subelement& sub : pool.subelements) {
        lines << subelementLine(sub) << QString::number(sub.groups.size());
        for (const Group& group : sub.groups) {
            lines << groupLine(group);
            for (const Question& q : group.questions) {
                lines << questionLine(pool.letter, q) << QString::number(q.key);
                for (int k = 0; k < 4; ++k)
                    lines << answerLine(k, q.answers[k]);
            }
        }
    }
    return lines;
}

QByteArray poolFileBytes(const Pool& pool) {
    QByteArray bytes;
    // The last line ends in CR LF too, and a pool without sub-elements gives no bytes at all.
    for (const QString& line : writePoolLines(pool)) {
        bytes += toAnsi(line);
        bytes += "\r\n";
    }
    return bytes;
}

QString shortenedToFit(const QString& prefix, const QString& text, int maxLength) {
    if (prefix.size() + text.size() <= maxLength)
        return text;
    // The 3 is for the dots. With the prefix "A.", a limit of 20 and "the quick brown fox jumps",
    // room is 15; the blank at 15 is the cut, and "the quick brown..." makes a line of exactly 20.
    const qsizetype room = maxLength - prefix.size() - 3;
    // Where the prefix and the dots fill the line, nothing of the text is kept, not even the dots.
    // Callers that work out the lost part from the result's length allow for this.
    if (room <= 0)
        return QString();
    qsizetype cut = text.lastIndexOf(u' ', room);
    // Without a blank to cut at, or with one at the very start alone, the word is cut through
    // where the room ends.
    if (cut <= 0)
        cut = room;
    QString kept = text.left(cut);
    while (kept.endsWith(u' '))
        kept.chop(1);
    return kept + QStringLiteral("...");
}

TitleCut shortenedTitle(const QString& prefix, const QString& text, int maxLength) {
    if (prefix.size() + text.size() <= maxLength)
        return {text, QString()};
    const qsizetype room = maxLength - prefix.size() - 3;
    // A match starts at the blanks before the mark, so the kept title ends in a word and the mark
    // goes to the part left out.
    static const QRegularExpression boundary(QStringLiteral(R"( *[,;:] )"));
    qsizetype cut = -1;
    for (auto it = boundary.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // The matches come in text order, so the last one within the room wins. For "Rules;
        // operators, stations and logs" with room 18 the boundaries are at 5 and 16: 16 is taken,
        // giving "Rules; operators..." and ", stations and logs" as what is lost.
        if (m.capturedStart() > room)
            break;
        if (m.capturedStart() > 0)
            cut = m.capturedStart();
    }
    // A boundary that would keep less than half the room loses more than a
    // cut at a blank: the blank is taken then.
    if (cut < room / 2) {
        const QString end = shortenedToFit(prefix, text, maxLength);
        // The kept length is the result's less its three dots. An empty result would give -3,
        // which is raised to 0, so the whole text is told as lost.
        return {end, text.mid(std::max<qsizetype>(end.size() - 3, 0)).trimmed()};
    }
    return {text.left(cut) + QStringLiteral("..."), text.mid(cut).trimmed()};
}

namespace {

// The figure the program finds in a text: what a cut must keep.
QString shownFigure(const QString& text, QChar titleLetter) {
    const FigurePhrase found = findFigurePhrase(text, titleLetter);
    // A text in which no figure is found gives an empty name, so two such texts compare as equal
    // in shortenedQuestion.
    return found.phrase ? figureName(text, found.name) : QString();
}

// The places where a clause begins: after ", ", "; " or ": ", and at the
// relative words.
QList<qsizetype> clauseStarts(const QString& text) {
    // The lookbehind leaves the mark and its blank out of the match, so a clause starts at its
    // first character and the mark stays with the text before it. The relative words match in
    // lower case and as whole words.
    static const QRegularExpression start(
        QStringLiteral(R"((?<=[,;:] )\S|\b(?:that|which|who|whose|where|when|while)\b)"));
    QList<qsizetype> starts;
    for (auto it = start.globalMatch(text); it.hasNext();)
        starts.append(it.next().capturedStart());
    return starts;
}

QList<qsizetype> wordStarts(const QString& text) {
    QList<qsizetype> starts;
    // Starts at 1, so the first word is not listed and a cut from this list keeps some text before
    // it. The list ascends, as the loops of shortenedQuestion need.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i - 1] == u' ' && text[i] != u' ')
            starts.append(i);
    }
    return starts;
}

// The text with [from, to) replaced by " ... ".
QString cutOut(const QString& text, qsizetype from, qsizetype to) {
    // Both sides are trimmed, so one blank stands on either side of the dots whatever blanks the
    // cut leaves.
    return text.left(from).trimmed() + QStringLiteral(" ... ") + text.mid(to).trimmed();
}

} // namespace

QuestionCut shortenedQuestion(const QString& prefix, const QString& text, QChar titleLetter,
                              int maxLength) {
    // No room is set aside for dots here: leaving out an aside adds none, and cutOut's are counted
    // when keeps measures its result.
    const qsizetype room = maxLength - prefix.size();
    if (text.size() <= room)
        return {text, QuestionCut::Whole, QString()};
    const QString figure = shownFigure(text, titleLetter);
    // A shorter text passes if it fits and the program still finds the same figure in it, so a cut
    // may neither lose a figure nor bring up another.
    auto keeps = [&](const QString& shorter) {
        return shorter.size() <= room && shownFigure(shorter, titleLetter) == figure;
    };

    // One parenthetical aside, with the blank before it: the shortest that
    // is enough.
    static const QRegularExpression aside(QStringLiteral(R"( \([^()]*\))"));
    QString best;
    QString bestAside;
    for (auto it = aside.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Only an aside that is long enough is tried.
        if (m.capturedStart() == 0 || text.size() - m.capturedLength() > room)
            continue;
        const QString shorter = text.left(m.capturedStart()) + text.mid(m.capturedEnd());
        // bestAside was trimmed of its leading blank, and the + 1 counts that blank again, so that
        // like is compared with like. Of asides of equal length the first stays.
        if (keeps(shorter) && (bestAside.isEmpty() || m.capturedLength() < bestAside.size() + 1)) {
            best = shorter;
            bestAside = m.captured().trimmed();
        }
    }
    if (!bestAside.isEmpty())
        return {best, QuestionCut::Aside, bestAside};

    // Words from the middle: the least that is enough, keeping the first
    // and the last words; whole clauses where they do, else up to or from a
    // clause, else any words; of cuts as short, the latest. What is kept on
    // either side fits the line, so only the boundaries that near the ends
    // are tried, however long the text.
    const QList<qsizetype> clauses = clauseStarts(text);
    const QList<qsizetype> words = wordStarts(text);
    // Each pair says where a cut may begin and where it may end. The first pair that yields a cut
    // is final, even if a later one would lose fewer words.
    const std::pair<const QList<qsizetype>*, const QList<qsizetype>*> tiers[] = {
        {&clauses, &clauses}, {&words, &clauses}, {&clauses, &words}, {&words, &words}};
    qsizetype bestFrom = -1;
    qsizetype bestTo = -1;
    for (const auto& [froms, tos] : tiers) {
        for (const qsizetype from : *froms) {
            // The text before the cut would overflow the line by itself, and as the list ascends,
            // so would that of the starts after it.
            if (from > room)
                break;
            // Goes from the last end backwards and stops once the text after the cut is longer
            // than the room.
            for (auto to = tos->crbegin(); to != tos->crend() && text.size() - *to <= room; ++to) {
                // A start at 0 would keep no first words. A cut as long as the best passes this
                // test and replaces it, which is how the latest of equals wins.
                if (from == 0 || *to <= from || (bestFrom >= 0 && *to - from > bestTo - bestFrom))
                    continue;
                if (keeps(cutOut(text, from, *to))) {
                    bestFrom = from;
                    bestTo = *to;
                }
            }
        }
        // In "What is the use of a fuse, which melts, in a supply?" (52 characters) with room 45,
        // clauses start at 27 and 40. Cutting between them gives "What is the use of a fuse, ...
        // in a supply?", 43 characters, and "which melts," is told as lost.
        if (bestFrom >= 0)
            return {cutOut(text, bestFrom, bestTo), QuestionCut::Middle,
                    text.mid(bestFrom, bestTo - bestFrom).trimmed()};
    }
    // Reached when no tier has a cut that passes keeps, as with a text that is one long word.
    const QString end = shortenedToFit(prefix, text, maxLength);
    return {end, QuestionCut::End, text.mid(std::max<qsizetype>(end.size() - 3, 0)).trimmed()};
}

// Changes the pool in place, so it has to run before the pool's bytes are made. With strict, long
// question and answer lines are refused and stay as they are, while titles are shortened all the
// same.
void fitPool(Pool& pool, bool strict, QList<Finding>& refusals, QList<Finding>& warnings) {
    auto fitText = [&](const QString& id, const QString& what, const QString& prefix,
                       QString& text) {
        // Taken before the text is shortened, since the warning gives the old length but quotes
        // the new end.
        const qsizetype length = prefix.size() + text.size();
        if (length <= maxLineLength)
            return;
        if (strict) {
            refusals.append({id, QStringLiteral("the %1 line is %2 characters long; the program "
                                                "reads %3 (without --strict it is shortened)")
                                     .arg(what)
                                     .arg(length)
                                     .arg(maxLineLength)});
            return;
        }
        text = shortenedToFit(prefix, text);
        warnings.append({id, QStringLiteral("the %1 line is %2 characters long; the program "
                                            "reads %3: shortened to \"...%4\"")
                                 .arg(what)
                                 .arg(length)
                                 .arg(maxLineLength)
                                 .arg(text.right(40))});
    };
    // A question keeps its end; the warning says what it lost.
    auto fitQuestion = [&](const QString& id, const QString& prefix, QString& text) {
        const qsizetype length = prefix.size() + text.size();
        if (length <= maxLineLength)
            return;
        if (strict) {
            // The line is known to be too long and strict is set, so fitText adds its refusal and
            // returns without touching the text.
            fitText(id, QStringLiteral("question"), prefix, text);
            return;
        }
        const QuestionCut cut = shortenedQuestion(prefix, text, pool.letter);
        text = cut.text;
        QString how;
        switch (cut.how) {
        case QuestionCut::Aside:
            how = QStringLiteral("written without the aside \"%1\"").arg(cut.left);
            break;
        case QuestionCut::Middle:
            how = QStringLiteral("the words \"%1\" are cut from its middle, marked \" ... \"")
                      .arg(cut.left);
            break;
        case QuestionCut::End:
        case QuestionCut::Whole:
            how = QStringLiteral("shortened at its end to \"...%1\"").arg(text.right(40));
            break;
        }
        warnings.append({id, QStringLiteral("the question line is %1 characters long; the "
                                            "program reads %2: %3")
                                 .arg(length)
                                 .arg(maxLineLength)
                                 .arg(how)});
    };
    // A title is shortened at a clause boundary, also with --strict: it is
    // only the heading the program shows above the questions.
    auto fitTitle = [&](const QString& id, const QString& what, const QString& prefix,
                        QString& title) {
        const qsizetype length = prefix.size() + title.size();
        if (length <= maxLineLength)
            return;
        const TitleCut cut = shortenedTitle(prefix, title);
        title = cut.text;
        warnings.append({id, QStringLiteral("the %1 title line is %2 characters long; the "
                                            "program reads %3: shortened to \"...%4\", without "
                                            "\"%5\"")
                                 .arg(what)
                                 .arg(length)
                                 .arg(maxLineLength)
                                 .arg(title.right(40), cut.left)});
    };
    for (Subelement& sub : pool.subelements) {
        // The prefix is the line written with an empty title, so it is measured just as
        // writePoolLines will write it, with or without an id: 13 characters for "SUBELEMENT 1 ".
        fitTitle(sub.id, QStringLiteral("sub-element"), subelementLine({sub.id, QString(), {}}),
                 sub.title);
        for (Group& group : sub.groups) {
            fitTitle(group.id, QStringLiteral("group"), groupLine({group.id, QString(), {}}),
                     group.title);
            for (Question& q : group.questions) {
                // Three characters, or none in the Extra pool, where the question's text has the
                // whole line to itself.
                const QString questionPrefix = questionLine(pool.letter, {q.id, 0, QString(), {}});
                fitQuestion(q.id, questionPrefix, q.text);
                for (int k = 0; k < 4; ++k)
                    fitText(q.id, QStringLiteral("answer %1").arg(letters[k]),
                            answerLine(k, QString()), q.answers[k]);
            }
        }
    }
}

} // namespace vel::importer
