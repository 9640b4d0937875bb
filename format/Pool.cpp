// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/Pool.h"

#include "format/Ansi.h"
#include "format/Convert.h"

#include <algorithm>

namespace vel {
namespace {

bool isHeader(QByteArrayView line) {
    // A header begins with S or G in either case; most lines stop here.
    if (line.isEmpty())
        return false;
    // Setting bit 0x20 folds an ASCII capital to its small letter, so 'S' (0x53) and 's' (0x73)
    // both compare as 's'. This is only a quick way out; beginsWith decides.
    const char first = static_cast<char>(line[0] | 0x20);
    if (first != 's' && first != 'g')
        return false;
    return beginsWith(line, "SUBELEMENT") || beginsWith(line, "GROUP");
}

// Only spaces and TABs count as blank, and an empty line does too, since the loop then finds
// nothing to refuse.
bool isBlank(QByteArrayView line) {
    for (char c : line) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

// Looks at the lines from "from" up to but not including end; an empty range counts as blank.
bool restIsBlank(const StringList& lines, int from, int end) {
    for (int k = from; k < end; ++k) {
        if (!isBlank(lines.view(k)))
            return false;
    }
    return true;
}

// Takes an index from 0, while a problem names its line from 1.
PoolProblem tooManyEmptyLines(int index) {
    return {index + 1, QStringLiteral("More than two empty lines follow the last question.")};
}

QString quoted(QByteArrayView line) {
    return fromAnsi(line);
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The header's id and title. A header in the importer's form, the keyword,
// a blank, the designator and a blank, gives the id (the title letter and
// the designator) and the title after that form; any other gives no id and
// the title after the characters the window drops.
struct Header {
    QString id;
    QString title;
};

// The lengths count characters. For a group (5, 2, 8) form is 9: with the letter T, "GROUP 1A
// Rules" gives the id "T1A" and the title "Rules". "GROUP 1a Rules" fails the capital test, so it
// has no id and its title starts at index 8, with the blank kept.
Header header(QByteArrayView line, qsizetype keyword, qsizetype designator, qsizetype dropped,
              QChar titleLetter) {
    const QString text = fromAnsi(line);
    const qsizetype form = keyword + 1 + designator + 1; // the keyword, blanks, designator
    // The size test stands before the indexing, which keeps text[form - 1] and the designator
    // inside the text. A null title letter rules out an id whatever the line holds.
    bool published = !titleLetter.isNull() && text.size() >= form && text[keyword] == u' ' &&
                     text[form - 1] == u' ' && isDigit(text[keyword + 1]);
    // The designator's first character was tested as a digit above; those after it must be
    // capitals A to Z. A sub-element's designator is one character long, so the loop does not run
    // for it.
    for (qsizetype k = keyword + 2; published && k < keyword + 1 + designator; ++k)
        published = text[k] >= u'A' && text[k] <= u'Z';
    if (published)
        return {titleLetter + text.mid(keyword + 1, designator), text.mid(form)};
    return {QString(), text.size() > dropped ? text.mid(dropped) : QString()};
}

// A line no longer than the prefix gives an empty string instead of slicing past its end.
QString shownPart(QByteArrayView line, qsizetype prefix) {
    return line.size() > prefix ? fromAnsi(line.sliced(prefix)) : QString();
}

// What the walk builds: the pool, or nothing where only the check is wanted.
struct Builder {
    // With no pool set, each method returns at once, so lines is needed only when there is a pool.
    Pool* pool = nullptr;
    const StringList* lines = nullptr;
    QChar letter;
    bool index = false; // the sub-elements and groups with their lines alone

    void subelement(int line) {
        if (!pool)
            return;
        if (index) {
            pool->subelements.append({QString(), QString(), {}, line});
            return;
        }
        const Header h = header(lines->view(line), 10, 1, 12, letter);
        pool->subelements.append({h.id, h.title, {}, line});
    }
    // Appends to the last sub-element, so subelement() must have been called before; question()
    // likewise needs a group. walkPool calls them in that order.
    void group(int line) {
        if (!pool)
            return;
        if (index) {
            pool->subelements.last().groups.append({QString(), QString(), {}, line});
            return;
        }
        const Header h = header(lines->view(line), 5, 2, 8, letter);
        pool->subelements.last().groups.append({h.id, h.title, {}, line});
    }
    void question(int line, int number, int key) {
        if (!pool || index)
            return;
        Group& group = pool->subelements.last().groups.last();
        Question q;
        const QByteArrayView text = lines->view(line);
        // With the letter E the whole line is the text and no id is set. With any other letter the
        // first three characters are dropped whatever they are, but an id is made only from two
        // digits and a blank: "01 What" in group "T1A" gives "T1A01" and "What".
        if (letter == u'E') {
            q.text = fromAnsi(text);
        } else {
            q.text = shownPart(text, 3);
            if (!group.id.isEmpty() && text.size() >= 3 && text[0] >= '0' && text[0] <= '9' &&
                text[1] >= '0' && text[1] <= '9' && text[2] == ' ')
                q.id = group.id + fromAnsi(text.first(2));
        }
        q.key = key;
        // The answers stand on the third to sixth lines of the block, after the text and the key.
        // The walk has already made sure that all six lines exist.
        for (int a = 0; a < 4; ++a)
            q.answers[size_t(a)] = shownPart(lines->view(line + 2 + a), 2);
        q.number = number;
        q.line = line;
        group.questions.append(std::move(q));
    }
};

// Checks the layout from top to bottom and stops at the first problem, handing each part to the
// builder as it goes. i is the index of the next unread line, and nothing returned means that the
// whole file was accepted.
std::optional<PoolProblem> walkPool(const StringList& lines, Builder& build) {
    using P = PoolProblem;
    const int total = lines.count();
    if (total == 0)
        return P{0, QStringLiteral("The file is empty.")};
    if (const qsizetype nul = lines.text().indexOf('\0'); nul >= 0)
        return P{lines.lineAt(nul) + 1,
                 QStringLiteral("The line holds a NUL byte: this is not a text file.")};
    // Up to two blank lines may follow the last question block.
    int end = total;
    // A third blank line stays inside end: of 10 lines with the last three blank, end becomes 8
    // and the line at index 7 is reported as one too many.
    for (int k = 0; k < 2 && end > 0 && isBlank(lines.view(end - 1)); ++k)
        --end;
    if (end == 0)
        return P{0, QStringLiteral("The file holds no questions, only empty lines.")};

    int i = 0;
    int subs = 0;
    int questions = 0;
    while (i < end) {
        const QByteArrayView header = lines.view(i);
        if (!beginsWith(header, "SUBELEMENT")) {
            if (i == 0)
                return P{1, QStringLiteral("The first line must be a sub-element header, a line "
                                           "beginning with SUBELEMENT.")};
            if (restIsBlank(lines, i, end))
                return tooManyEmptyLines(i);
            return P{i + 1, QStringLiteral("A sub-element header (a line beginning with "
                                           "SUBELEMENT) must stand here.")};
        }
        ++subs;
        if (subs > maxSubelements)
            return P{i + 1,
                     QStringLiteral("This is sub-element %1; a pool holds at most %2.")
                         .arg(subs)
                         .arg(maxSubelements),
                     PoolRule::SubelementLimit};
        build.subelement(i);
        // There is no count line to point at, so the problem names the header itself.
        if (i + 1 >= end)
            return P{i + 1, QStringLiteral("The file ends after the header of sub-element %1, "
                                           "before its group-count line.")
                                .arg(subs)};
        const std::optional<int> groupCount = tryStrToInt(lines.view(i + 1));
        if (!groupCount)
            return P{i + 2, QStringLiteral("'%1' is not a valid integer value (the group count "
                                           "of sub-element %2).")
                                .arg(quoted(lines.view(i + 1)))
                                .arg(subs)};
        const int groups = *groupCount;
        // Both bounds give the same message, but only a count above the maximum is marked as
        // GroupLimit; zero or less is a fault of the layout.
        if (groups < 1 || groups > maxGroups)
            return P{i + 2,
                     QStringLiteral("Sub-element %1 has a group count of %2; it must be "
                                    "from 1 to %3.")
                         .arg(subs)
                         .arg(groups)
                         .arg(maxGroups),
                     groups > maxGroups ? PoolRule::GroupLimit : PoolRule::Layout};
        i += 2;
        for (int g = 1; g <= groups; ++g) {
            if (i >= end || beginsWith(lines.view(i), "SUBELEMENT"))
                return P{std::min(i, end) + 1,
                         QStringLiteral("Sub-element %1 announces %2 groups but has only %3.")
                             .arg(subs)
                             .arg(groups)
                             .arg(g - 1)};
            // Only the first group can fail here: the question loop of an earlier group stops at a
            // header or at the end, and the test above has dealt with the end and SUBELEMENT.
            if (!beginsWith(lines.view(i), "GROUP"))
                return P{i + 1, QStringLiteral("A group header (a line beginning with GROUP) "
                                               "must stand here.")};
            build.group(i);
            ++i;
            int blocks = 0;
            while (i < end && !isHeader(lines.view(i))) {
                // Questions are numbered through the whole pool, not anew in each group. The count
                // itself is raised only once the block has passed its checks.
                const int q = questions + 1;
                // A blank line with text somewhere after it is not caught here; it is taken as the
                // first line of a block.
                if (restIsBlank(lines, i, end))
                    return tooManyEmptyLines(i);
                // With end at 20, a block may start at index 14 but not at 15. If the last block's
                // final answer is blank, the cut of trailing blank lines has taken it away, and
                // the block is reported here as unfinished.
                if (i + 6 > end)
                    return P{i + 1, QStringLiteral("The file ends inside the six-line block of "
                                                   "question %1.")
                                        .arg(q)};
                // Done before the key is read, so a block cut short by the next header is reported
                // as such and not as a bad key. Line i itself was tested by the loop's condition.
                for (int k = i + 1; k < i + 6; ++k) {
                    if (isHeader(lines.view(k)))
                        return P{k + 1, QStringLiteral("A header line stands inside the "
                                                       "six-line block of question %1.")
                                            .arg(q)};
                }
                const std::optional<int> keyRead = tryStrToInt(lines.view(i + 1));
                if (!keyRead)
                    return P{i + 2, QStringLiteral("'%1' is not a valid integer value (the key "
                                                   "of question %2).")
                                        .arg(quoted(lines.view(i + 1)))
                                        .arg(q)};
                const int key = *keyRead;
                if (key < 1 || key > 4)
                    return P{i + 2, QStringLiteral("The key of question %1 is %2; it must be 1 "
                                                   "to 4 (A to D).")
                                        .arg(q)
                                        .arg(key)};
                if (q > maxQuestions)
                    return P{i + 1,
                             QStringLiteral("This is question %1; a pool holds at most "
                                            "%2.")
                                 .arg(q)
                                 .arg(maxQuestions),
                             PoolRule::QuestionLimit};
                questions = q;
                build.question(i, q, key);
                i += 6;
                ++blocks;
            }
            if (blocks == 0)
                return P{i, QStringLiteral("Group %1 of sub-element %2 has no questions.")
                                .arg(g)
                                .arg(subs)};
        }
        // Caught here to name the wrong count; the next pass would only say that a sub-element
        // header is missing.
        if (i < end && beginsWith(lines.view(i), "GROUP"))
            return P{i + 1, QStringLiteral("Sub-element %1 announces %2 groups but has more.")
                                .arg(subs)
                                .arg(groups)};
    }
    return std::nullopt;
}

} // namespace

// Gives 0 for a pool read as an index, since the builder adds no questions to it; groupCount()
// still counts its groups.
int Pool::questionCount() const {
    int n = 0;
    for (const Subelement& s : subelements) {
        for (const Group& g : s.groups)
            n += int(g.questions.size());
    }
    return n;
}

int Pool::groupCount() const {
    int n = 0;
    for (const Subelement& s : subelements)
        n += int(s.groups.size());
    return n;
}

// The builder fills parse.pool in place during the walk, so when a problem is set the pool still
// holds what was built before it. Look at the problem before taking the pool as complete.
PoolParse parsePool(const StringList& lines, QChar titleLetter, PoolParts parts) {
    PoolParse parse;
    parse.pool.letter = titleLetter;
    Builder build{&parse.pool, &lines, titleLetter, parts == PoolParts::Index};
    parse.problem = walkPool(lines, build);
    return parse;
}

// Runs the same walk as parsePool with a builder that keeps nothing, so both find the same problem
// in the same lines.
std::optional<PoolProblem> checkPool(const StringList& lines) {
    Builder nothing;
    return walkPool(lines, nothing);
}

} // namespace vel
