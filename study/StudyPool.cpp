// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/StudyPool.h"

#include "files/Exceptions.h"
#include "files/FileIO.h"
#include "files/FileNames.h"
#include "format/HeaderTitle.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"

#include <QFileInfo>

namespace vel {
namespace {

// A pool without questions, named and lettered as the catalogue names the
// pool of the title letter.
StudyPool namedPool(QChar letter) {
    StudyPool out;
    out.letter = letter;
    out.name = poolNameToday(letter);
    // A letter the catalogue does not know leaves letters empty; the name is set either way.
    if (const PoolEntry* entry = poolOfLetter(letter))
        out.letters = reviewLetters(splitPoolArgument(QLatin1String(entry->argument)).title);
    return out;
}

} // namespace

// The position in the list is the question's place in the pool, the same number a QuestionSpan
// counts by.
QList<QuestionIdentity> StudyPool::identities() const {
    QList<QuestionIdentity> out;
    out.reserve(questions.size());
    for (const StudyQuestion& q : questions)
        out.append(q.identity);
    return out;
}

QList<QuestionSpan> StudyPool::groupSpans() const {
    QList<QuestionSpan> out;
    out.reserve(groups.size());
    for (const StudyGroup& g : groups)
        out.append(g.questions);
    return out;
}

StudyPool studyPool(const Pool& pool, const StringList& lines,
                    const std::optional<QStringList>& recordedIds) {
    StudyPool out = namedPool(pool.letter);
    out.questions.reserve(pool.questionCount());
    out.groups.reserve(pool.groupCount());
    for (const Subelement& sub : pool.subelements) {
        // Taken before the sub-element is appended, which happens only after its groups are done.
        // The number is right because nothing else is appended to the list in between.
        const int subelement = static_cast<int>(out.subelements.size());
        const int subFirst = out.questionCount();
        for (const Group& group : sub.groups) {
            const QString designator = groupDesignator(group, lines);
            // The span runs from the count before the group's questions to the count after them:
            // 11 questions after the first 35 give 35 to 46. A group without questions gets an
            // empty span.
            const int first = out.questionCount();
            const int index = static_cast<int>(out.groups.size());
            int place = 0;
            for (const Question& q : group.questions) {
                StudyQuestion s;
                // The place goes up for every question, whether or not its id comes from the
                // count, so a counted id stays right after questions that carry their own.
                s.id = publishedId(q.id, recordedIds, q.number, pool.letter, designator, ++place);
                s.identity = questionIdentity(lines, q, pool.letter);
                s.key = q.key;
                s.text = q.text;
                s.answers = q.answers;
                s.subelement = subelement;
                s.group = index;
                out.questions.append(s);
            }
            // Filled by position, so the values must keep the order of StudyGroup's fields.
            out.groups.append({QString(pool.letter) + designator,
                               groupTitle(lines.view(group.line)),
                               group.title,
                               subelement,
                               {first, out.questionCount()}});
        }
        out.subelements.append(
            {sub.id, subelementTitle(lines.view(sub.line)), {subFirst, out.questionCount()}});
    }
    return out;
}

// The entry must be a valid index into poolEntries; it is not checked here or in the functions
// below.
StudyPool poolOfEntry(int entry) {
    return namedPool(poolTitleLetter(
        splitPoolArgument(QLatin1String(poolEntries[static_cast<size_t>(entry)].argument)).title));
}

QString poolFilePath(const QString& dir, int entry) {
    return matchCase(
        dir, QStringLiteral("POOLS/") +
                 splitPoolArgument(QLatin1String(poolEntries[static_cast<size_t>(entry)].argument))
                     .fileName);
}

// Looks for the entry's discovered name, while loadStudyPool opens the file named in its argument.
bool poolPresent(const QString& dir, int entry) {
    return fileExists(dir, QLatin1String(poolEntries[static_cast<size_t>(entry)].discovered));
}

namespace {

// The ids the importer recorded beside the pool, when they fit it.
std::optional<QStringList> recordedIds(const QString& dir, const QString& poolFile, int count) {
    const QString name = matchCase(dir, QStringLiteral("POOLS/") + recordedIdsFileName(poolFile));
    QByteArray bytes;
    // Recorded ids are optional: without a readable file the pool still loads, and studyPool falls
    // back on the other sources of an id.
    if (!fileio::readRegularFile(name, maxRecordedIdsBytes, bytes).ok())
        return std::nullopt;
    return parseRecordedIds(bytes, count);
}

} // namespace

StudyPoolLoad loadStudyPool(const QString& dir, int entry) {
    StudyPoolLoad out;
    const PoolArgument argument =
        splitPoolArgument(QLatin1String(poolEntries[static_cast<size_t>(entry)].argument));
    // The path and the named, empty pool are set before anything can fail, so a caller can still
    // say which pool was not read.
    out.path = poolFilePath(dir, entry);
    out.pool = poolOfEntry(entry);
    const QChar letter = out.pool.letter;
    StringList lines;
    try {
        lines = loadPoolFile(out.path);
    } catch (const FileOpenError& error) {
        // Only a regular file of a bounded size is read: what else lies
        // there is told apart, for the tools that say why.
        const QFileInfo info(out.path);
        // The order of the tests matters: the size means something only for a regular file, and
        // Unreadable is what remains when neither cause applies.
        out.problem = !info.isFile()                   ? StudyPoolLoad::Problem::NotAFile
                      : info.size() > maxPoolFileBytes ? StudyPoolLoad::Problem::TooLarge
                                                       : StudyPoolLoad::Problem::Unreadable;
        out.size = info.size();
        out.text = error.text();
        return out;
    }
    // The one parse of the pool layout; its refusal is the program's.
    const PoolParse parse = parsePool(lines, letter);
    // A refusal returns before out.pool is replaced, so the pool keeps its name and letters and
    // has no questions.
    if (parse.problem) {
        out.problem = StudyPoolLoad::Problem::Refused;
        out.text = poolProblemText(out.path, *parse.problem);
        return out;
    }
    // The count of parsed questions goes along so that recorded ids made for a different number of
    // questions are not used.
    out.pool = studyPool(parse.pool, lines,
                         recordedIds(dir, argument.fileName, parse.pool.questionCount()));
    return out;
}

} // namespace vel
