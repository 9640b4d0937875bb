// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/PoolReaderCheck.h"

#include "format/Pool.h"
#include "format/PoolFile.h"
#include "format/PoolIndex.h"
#include "fuzz/FuzzCheck.h"
#include "soak/ReviewCheck.h"
#include "support/TestSupport.h"

#include <exception>

namespace vel::fuzz {
namespace {

// The plain reading of a pool file's lines, one byte at a time: the text
// ends at the first Ctrl-Z; a line ends at CR LF, a lone CR or a lone LF; a
// break after the last line adds no line; a line keeps its first 255 bytes.
// The lines are views of the bytes, so that the reading costs little beside
// the reader it checks.
QList<QByteArrayView> plainLines(QByteArrayView bytes) {
    QList<QByteArrayView> lines;
    qsizetype start = 0; // where the line under way begins
    qsizetype i = 0;
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1A')
            break;
        if (c == '\r' || c == '\n') {
            lines.append(bytes.sliced(start, qMin<qsizetype>(i - start, maxLineLength)));
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (i > start)
        lines.append(bytes.sliced(start, qMin<qsizetype>(i - start, maxLineLength)));
    return lines;
}

// Whether a reader's lines, one by one, are those of the plain reading.
template <typename Line>
bool sameLines(qsizetype count, const QList<QByteArrayView>& expected, Line line) {
    if (count != expected.size())
        return false;
    for (qsizetype k = 0; k < count; ++k) {
        if (line(k) != expected[k])
            return false;
    }
    return true;
}

QString problemText(const std::optional<PoolProblem>& problem) {
    return problem ? QStringLiteral("refused at line %1: %2").arg(problem->line).arg(problem->what)
                   : QStringLiteral("accepted");
}

} // namespace

bool checkReader(QByteArrayView bytes) {
    const QList<QByteArrayView> expected = plainLines(bytes);
    const StringList lines = readPoolLines(bytes.toByteArray());
    require(sameLines(lines.count(), expected, [&](qsizetype k) { return lines.view(int(k)); }),
            [&] {
                return QStringLiteral("readPoolLines gives %1 lines, the plain reading %2")
                    .arg(lines.count())
                    .arg(expected.size());
            });

    // The lines as a list of their own, as the tests and the check of a
    // list take them.
    const QList<QByteArray> split = linesOf(lines);
    require(
        sameLines(split.size(), expected, [&](qsizetype k) { return QByteArrayView(split[k]); }),
        [&] {
            return QStringLiteral("the list of the lines holds %1, the plain reading %2")
                .arg(split.size())
                .arg(expected.size());
        });

    // A NUL byte anywhere in the text, also in the part of a line beyond its
    // 255 bytes, refuses the file at the line that holds it; a NUL after the
    // Ctrl-Z is not part of the text. The check of split lines cannot see
    // the cut parts, so the two forms of the check agree only without one.
    const std::optional<PoolProblem> problem = checkPool(lines);
    const qsizetype textEnd = bytes.indexOf('\x1A') < 0 ? bytes.size() : bytes.indexOf('\x1A');
    const qsizetype nul = bytes.first(textEnd).indexOf('\0');
    if (nul >= 0) {
        const int holder = static_cast<int>(plainLines(bytes.first(nul + 1)).size());
        require(problem && problem->line == holder && problem->what.contains(QLatin1String("NUL")),
                [&] {
                    return QStringLiteral("a NUL in line %1 gives '%2'")
                        .arg(holder)
                        .arg(problemText(problem));
                });
    } else {
        const std::optional<PoolProblem> ofList = checkPool(split);
        require(problem.has_value() == ofList.has_value() &&
                    (!problem || (problem->line == ofList->line && problem->what == ofList->what)),
                [&] {
                    return QStringLiteral(
                               "the check of the loaded lines says '%1', of the split lines '%2'")
                        .arg(problemText(problem), problemText(ofList));
                });
    }
    if (problem) {
        require(problem->line >= 0 && problem->line <= lines.count() + 1 &&
                    !problem->what.isEmpty(),
                [&] {
                    return QStringLiteral("a refusal names line %1 of %2: '%3'")
                        .arg(problem->line)
                        .arg(lines.count())
                        .arg(problem->what);
                });
        require(poolProblemText(QStringLiteral("POOLS/NOVICE.TST"), *problem)
                    .startsWith(QLatin1String("Sorry--")),
                [&] {
                    return QStringLiteral(
                        "the report of a refused pool does not begin with Sorry--");
                });
        return false;
    }

    // What the check promises of an accepted pool, read on its own.
    const test::PoolShape shape = test::PoolShape::read(split);
    require(shape.count() >= 1 && shape.count() <= maxQuestions, [&] {
        return QStringLiteral("an accepted pool holds %1 questions").arg(shape.count());
    });
    require(!shape.groupsPerSub.isEmpty() && shape.groupsPerSub.size() <= maxSubelements, [&] {
        return QStringLiteral("an accepted pool has %1 sub-elements")
            .arg(shape.groupsPerSub.size());
    });
    for (const int groups : shape.groupsPerSub)
        require(groups >= 1 && groups <= maxGroups, [&] {
            return QStringLiteral("an accepted sub-element has %1 groups").arg(groups);
        });
    for (const test::QuestionPlace& place : shape.questions)
        require(place.key >= 1 && place.key <= 4 && place.group >= 1, [&] {
            return QStringLiteral("an accepted question at line %1 has the key %2 in group %3")
                .arg(place.textLine + 1)
                .arg(place.key)
                .arg(place.group);
        });

    ReviewState state;
    state.PoolLines = lines;
    try {
        scanPool(state);
    } catch (const std::exception& error) {
        fail(QStringLiteral("the scan of an accepted pool raised '%1'")
                 .arg(QString::fromUtf8(error.what())));
    }
    require(state.QuestionCount == shape.count(), [&] {
        return QStringLiteral("the scan counts %1 questions, the pool holds %2")
            .arg(state.QuestionCount)
            .arg(shape.count());
    });
    for (int k = 1; k <= maxSubelements + 1; ++k) {
        const bool present = k <= shape.groupsPerSub.size();
        require((state.SubStartLine[k] != -1) == present, [&] {
            return QStringLiteral("SubStartLine[%1] is %2").arg(k).arg(state.SubStartLine[k]);
        });
        if (!present || k > maxSubelements)
            continue;
        require(state.GroupCount[k] == shape.groupsPerSub[k - 1], [&] {
            return QStringLiteral("GroupCount[%1] is %2").arg(k).arg(state.GroupCount[k]);
        });
        for (int j = 1; j <= maxGroups + 1; ++j)
            require((state.GroupStartLine[k][j] != -1) == (j <= shape.groupsPerSub[k - 1]), [&] {
                return QStringLiteral("GroupStartLine[%1][%2] is %3")
                    .arg(k)
                    .arg(j)
                    .arg(state.GroupStartLine[k][j]);
            });
    }

    // The window's index from the model is the scan's, value for value.
    const PoolParse parse = parsePool(lines, u'N');
    require(!parse.problem && parse.pool.questionCount() == shape.count(), [&] {
        return QStringLiteral("the parse of an accepted pool gives %1 questions")
            .arg(parse.pool.questionCount());
    });
    ReviewState fromModel;
    fromModel.PoolLines = lines;
    scanPool(fromModel, parse.pool);
    bool same = fromModel.SubIdx == state.SubIdx && fromModel.GroupIdx == state.GroupIdx &&
                fromModel.LineIdx == state.LineIdx && fromModel.QuestionNo == state.QuestionNo &&
                fromModel.QuestionCount == state.QuestionCount;
    for (int k = 1; k <= maxSubelements; ++k) {
        same = same && fromModel.SubStartLine[k] == state.SubStartLine[k] &&
               fromModel.GroupCount[k] == state.GroupCount[k];
        for (int j = 1; j <= maxGroups + 1; ++j)
            same = same && fromModel.GroupStartLine[k][j] == state.GroupStartLine[k][j];
    }
    require(same && fromModel.SubStartLine[maxSubelements + 1] == -1,
            [&] { return QStringLiteral("the index from the model differs from the scan"); });
    return true;
}

} // namespace vel::fuzz
