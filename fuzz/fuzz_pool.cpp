// Pool files: the reader and the whole-file check on any bytes, and every
// pool the check accepts opened in the main window and walked through with
// the arrow and answer buttons.
//
// Input: the pool file's bytes, optionally followed by a NUL byte and a
// script: its first byte picks one of the five pools (and so the title
// letter), each further byte one click among the buttons enabled at that
// moment. The reader and the check see the whole input, NUL and script
// included; the open sees only the bytes before the first NUL. Without a
// script the Novice pool is opened and walked by the pool's own first bytes.

#include "fuzz/FuzzSupport.h"
#include "platform/MessageBox.h"
#include "pool/PoolCatalog.h"
#include "pool/PoolFile.h"
#include "pool/PoolIndex.h"

#include <cstddef>
#include <cstdint>

using namespace vel;
using namespace vel::fuzz;

namespace {

constexpr int maxClicks = 400;

// The plain reading of a pool file's lines, one byte at a time: the text
// ends at the first Ctrl-Z; a line ends at CR LF, a lone CR or a lone LF; a
// break after the last line adds no line; a line keeps its first 255 bytes.
QList<QByteArray> plainLines(QByteArrayView bytes) {
    QList<QByteArray> lines;
    QByteArray line;
    bool open = false; // bytes since the last break
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1A')
            break;
        if (c == '\r' || c == '\n') {
            lines.append(line.left(maxLineLength));
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            continue;
        }
        line.append(c);
        open = true;
    }
    if (open)
        lines.append(line.left(maxLineLength));
    return lines;
}

QString problemText(const std::optional<PoolProblem>& problem) {
    return problem ? QStringLiteral("refused at line %1: %2").arg(problem->line).arg(problem->what)
                   : QStringLiteral("accepted");
}

// The reader, both forms of the check, and the index scan of an accepted
// pool, on the same bytes. Returns whether the pool is accepted.
bool checkReader(QByteArrayView bytes) {
    const QList<QByteArray> expected = plainLines(bytes);
    const QList<QByteArray> split = splitPoolText(bytes);
    require(split == expected, QStringLiteral("splitPoolText gives %1 lines, the plain reading %2")
                                   .arg(split.size())
                                   .arg(expected.size()));
    const StringList lines = poolLines(bytes.toByteArray());
    require(lines.lines() == expected,
            QStringLiteral("poolLines gives %1 lines, the plain reading %2")
                .arg(lines.count())
                .arg(expected.size()));

    // A NUL byte anywhere in the text, also in the part of a line beyond its
    // 255 bytes, refuses the file at the line that holds it; a NUL after the
    // Ctrl-Z is not part of the text. The check of split lines cannot see
    // the cut parts, so the two forms of the check agree only without one.
    const std::optional<PoolProblem> problem = checkPool(lines);
    const qsizetype textEnd = bytes.indexOf('\x1A') < 0 ? bytes.size() : bytes.indexOf('\x1A');
    const qsizetype nul = bytes.first(textEnd).indexOf('\0');
    if (nul >= 0) {
        const int holder = static_cast<int>(plainLines(bytes.first(nul + 1)).size());
        require(
            problem && problem->line == holder && problem->what.contains(QLatin1String("NUL")),
            QStringLiteral("a NUL in line %1 gives '%2'").arg(holder).arg(problemText(problem)));
    } else {
        const std::optional<PoolProblem> ofList = checkPool(split);
        require(problem.has_value() == ofList.has_value() &&
                    (!problem || (problem->line == ofList->line && problem->what == ofList->what)),
                QStringLiteral("the check of the loaded lines says '%1', of the split lines '%2'")
                    .arg(problemText(problem), problemText(ofList)));
    }
    if (problem) {
        require(problem->line >= 0 && problem->line <= lines.count() + 1 &&
                    !problem->what.isEmpty(),
                QStringLiteral("a refusal names line %1 of %2: '%3'")
                    .arg(problem->line)
                    .arg(lines.count())
                    .arg(problem->what));
        require(poolProblemText(QStringLiteral("POOLS/NOVICE.TST"), *problem)
                    .startsWith(QLatin1String("Sorry--")),
                QStringLiteral("the report of a refused pool does not begin with Sorry--"));
        return false;
    }

    // What the check promises of an accepted pool, read on its own.
    const test::PoolShape shape = test::PoolShape::read(expected);
    require(shape.count() >= 1 && shape.count() <= maxQuestions,
            QStringLiteral("an accepted pool holds %1 questions").arg(shape.count()));
    require(!shape.groupsPerSub.isEmpty() && shape.groupsPerSub.size() <= maxSubelements,
            QStringLiteral("an accepted pool has %1 sub-elements").arg(shape.groupsPerSub.size()));
    for (const int groups : shape.groupsPerSub)
        require(groups >= 1 && groups <= maxGroups,
                QStringLiteral("an accepted sub-element has %1 groups").arg(groups));
    for (const test::QuestionPlace& place : shape.questions)
        require(place.key >= 1 && place.key <= 4 && place.group >= 1,
                QStringLiteral("an accepted question at line %1 has the key %2 in group %3")
                    .arg(place.textLine + 1)
                    .arg(place.key)
                    .arg(place.group));

    ReviewState state;
    state.PoolLines = lines;
    try {
        scanPool(state);
    } catch (const std::exception& error) {
        fail(QStringLiteral("the scan of an accepted pool raised '%1'")
                 .arg(QString::fromUtf8(error.what())));
    }
    require(state.QuestionCount == shape.count(),
            QStringLiteral("the scan counts %1 questions, the pool holds %2")
                .arg(state.QuestionCount)
                .arg(shape.count()));
    for (int k = 1; k <= maxSubelements + 1; ++k) {
        const bool present = k <= shape.groupsPerSub.size();
        require((state.SubStartLine[k] != -1) == present,
                QStringLiteral("SubStartLine[%1] is %2").arg(k).arg(state.SubStartLine[k]));
        if (!present || k > maxSubelements)
            continue;
        require(state.GroupCount[k] == shape.groupsPerSub[k - 1],
                QStringLiteral("GroupCount[%1] is %2").arg(k).arg(state.GroupCount[k]));
        for (int j = 1; j <= maxGroups + 1; ++j)
            require((state.GroupStartLine[k][j] != -1) == (j <= shape.groupsPerSub[k - 1]),
                    QStringLiteral("GroupStartLine[%1][%2] is %3")
                        .arg(k)
                        .arg(j)
                        .arg(state.GroupStartLine[k][j]));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ensureApplication();
    const bool wholeAccepted = checkReader(input);

    const qsizetype nul = input.indexOf('\0');
    const QByteArrayView pool = nul < 0 ? input : input.first(nul);
    if (!(nul < 0 ? wholeAccepted : checkReader(pool)))
        return 0;
    QByteArrayView script =
        nul < 0 ? pool.first(std::min<qsizetype>(pool.size(), 64)) : input.sliced(nul + 1);

    const PoolEntry& entry =
        poolEntries[nul < 0 || script.isEmpty() ? 0 : static_cast<unsigned char>(script[0]) % 5];
    if (nul >= 0 && !script.isEmpty())
        script = script.sliced(1);
    const PoolArgument argument = splitPoolArgument(QLatin1String(entry.argument));

    Session& s = session();
    TMainForm& form = s.form();
    s.folder.write(QStringLiteral("POOLS/") + argument.fileName, pool.toByteArray());
    MessageBox::clear();
    bool opened = false;
    try {
        opened = form.OpenPool(QLatin1String(entry.argument));
    } catch (const std::exception& error) {
        fail(QStringLiteral("opening an accepted pool raised '%1'")
                 .arg(QString::fromUtf8(error.what())));
    }
    takeFigureReportsOnly("opening the pool");
    require(opened, QStringLiteral("an accepted pool was not opened"));
    require(form.windowTitle() == argument.title,
            QStringLiteral("the caption is '%1'").arg(form.windowTitle()));

    const test::PoolShape shape = test::PoolShape::read(splitPoolText(pool));
    const QString broken = test::checkReview(form, shape);
    require(broken.isEmpty(), QStringLiteral("after the open: ") + broken);
    require(form.QuestionNo == 1 && form.FirstUnanswered == 1,
            QStringLiteral("the open shows question %1").arg(form.QuestionNo));
    walk(form, shape, script, maxClicks);
    return 0;
}
