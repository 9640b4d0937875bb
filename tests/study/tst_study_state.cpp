// SPDX-License-Identifier: GPL-3.0-or-later
// The state file beside the journal: the learner's state read from it is
// the state the replay gives, to the bit; one that is damaged, of other
// evidence, of another version, too large or at a link (anyone's) is never
// trusted, and the state is worked out again.

#include "files/FileIO.h"
#include "study/LearnerState.h"
#include "study/StateFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTimeZone>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vel;

namespace {

// A learner of a pool of twelve groups of four: drills and an exam every
// sixth day, now and then an identity of another pool, the last four
// questions answered in the review file alone.
struct Learner {
    // Positions in this list tie the rest together: the spans in groups are half-open ranges of
    // it, {0, 4}, {4, 8} and so on, and review.statuses holds one byte for each position.
    QList<QuestionIdentity> questions;
    QList<QuestionSpan> groups;
    QList<JournalEntry> entries;
    ReviewEvidence review;
    QDate day;

    // The seed fixes the draws, so a failing row can be run again. lines is the aim for drills
    // alone: lines / days is rounded down and exam lines come on top. With 900 lines over 40 days,
    // each day gets 22 drills, and the 6 exams add 12 lines each.
    Learner(quint32 seed, int lines) {
        QRandomGenerator random(seed);
        for (int g = 0; g < 12; ++g) {
            groups.append({int(questions.size()), int(questions.size()) + 4});
            for (int k = 0; k < 4; ++k)
                questions.append(QuestionIdentity(100 + questions.size()));
        }
        // Drills draw from the first 44 of the 48 questions. The four after them get a status in
        // the review file below.
        const int answered = int(questions.size()) - 4;
        const QDate first(2026, 2, 1);
        // bounded(30) gives 0 to 29, so the journal spans 30 to 59 days and holds at least five
        // exams, on the days numbered 5, 11, 17, 23 and 29. The damaged-file test needs an exam to
        // be there.
        const int days = 30 + int(random.bounded(30));
        day = first.addDays(days - 1);
        int exam = 0;
        // With no lines asked for, the exams are left out too: the journal stays empty and the
        // review file is the only evidence.
        for (int d = 0; d < days && lines > 0; ++d) {
            // Seconds after 08:00 keep the times of a day apart and rising: an exam takes 0 to 11,
            // and drills start at 100, or at 112 on the day of an exam.
            int second = 0;
            if (d % 6 == 5) {
                ++exam;
                for (const QuestionSpan& g : groups)
                    add(questions[g.first + int(random.bounded(g.size()))], first.addDays(d),
                        random.bounded(3) != 0, exam, second++);
            }
            // About one drill in twenty carries an identity from 9000 to 9004. The pool's own run
            // from 100 to 147, so these match no question. Exam 0 marks a line as a drill.
            for (int k = 0; k < lines / days; ++k)
                add(random.bounded(20) == 0 ? QuestionIdentity(9000 + random.bounded(5))
                                            : questions[int(random.bounded(answered))],
                    first.addDays(d), random.bounded(4) != 0, 0, 100 + second++);
        }
        // The file is dated on a random day of the span, so journal lines can lie on both sides of
        // it. Its bytes start at 255, and the last four become 0 or 2.
        review.day = first.addDays(int(random.bounded(days)));
        review.statuses = QByteArray(questions.size(), char(255));
        for (int q = answered; q < questions.size(); ++q)
            review.statuses[q] = random.bounded(2) ? 0 : 2;
    }
    // Entries are kept in the order of the calls; nothing is sorted here. They all carry the same
    // id, so the identity alone tells which question an entry is about.
    void add(QuestionIdentity id, QDate on, bool right, int exam, int second) {
        JournalEntry e;
        e.day = on;
        e.time = QDateTime(on, QTime(8, 0), QTimeZone::utc()).toSecsSinceEpoch() + second;
        e.identity = id;
        e.exam = exam;
        e.answer = right ? 1 : 2;
        e.right = right;
        e.setId("T1A01");
        entries.append(e);
    }
    // The state by way of the files beside the journal: it may be read from the state file, and
    // where it is not, it is worked out and the file is made again if it can be.
    LearnerState state(const QString& journal) const {
        return learnerState(questions, groups, entries, review, day, journal);
    }
    // The state by the replay alone, of the fit given.
    LearnerState replayed(const StoredFit& fit) const {
        return learnerState(questions, groups, entries, review, day, fit);
    }
    // The weights are part of the digest, since the same answers under other weights give another
    // state.
    AnswersDigest digest(const StoredFit& fit) const {
        return stateDigest(questions, groups, entries, review, day, fit.fit.weights);
    }
};

// Whether two states hold the same figures, every number to the bit.
bool sameState(const LearnerState& a, const LearnerState& b, const QList<QuestionSpan>& groups,
               QString& why) {
    // why must come in empty, as it is both the report and the sign to stop: the first difference
    // ends the comparison. The counts of memories are compared before the loops below index b by
    // a's count.
    if (a.day != b.day)
        why = QStringLiteral("day");
    else if (a.memories.size() != b.memories.size())
        why = QStringLiteral("questions");
    else if (std::memcmp(&a.model.firstSight, &b.model.firstSight, sizeof(double)) != 0 ||
             a.model.firstAnswers != b.model.firstAnswers ||
             a.model.parameters.weights() != b.model.parameters.weights() ||
             a.model.reading != b.model.reading)
        why = QStringLiteral("model");
    else if (!(a.check == b.check))
        why = QStringLiteral("self-check");
    // The figures are compared as raw bytes, because == would take 0.0 and -0.0 for equal and
    // would find a NaN different from itself.
    for (qsizetype q = 0; why.isEmpty() && q < a.memories.size(); ++q) {
        const QuestionMemory::Saved x = a.memories[q].saved(), y = b.memories[q].saved();
        if (x.reviews != y.reviews || x.last != y.last || x.dayStartLast != y.dayStartLast ||
            x.flags != y.flags || std::memcmp(x.memory.data(), y.memory.data(), 40) != 0 ||
            std::memcmp(x.dayStart.data(), y.dayStart.data(), 40) != 0)
            why = QStringLiteral("memory of question %1").arg(q);
    }
    // Equal saved figures are not enough: what the state answers about a question must agree as
    // well.
    for (qsizetype q = 0; why.isEmpty() && q < a.memories.size(); ++q)
        if (a.isDue(int(q)) != b.isDue(int(q)) || a.hold(int(q)) != b.hold(int(q)))
            why = QStringLiteral("due or held, question %1").arg(q);
    if (why.isEmpty() && a.readiness(groups).chance != b.readiness(groups).chance)
        why = QStringLiteral("chance of passing");
    return why.isEmpty();
}

// The bytes with their check line made again, so that only a change
// before it is wrong.
QByteArray checkedAgain(QByteArray bytes) {
    // The last match is the right one, as the numbers before it are raw bytes and could spell the
    // same text. The bytes must already have a check line.
    bytes.truncate(bytes.lastIndexOf("\ncheck "));
    // The check is sixteen hexadecimal digits padded with zeros, so 0x2a becomes fourteen zeros
    // and "2a". With its leading and closing newlines the line takes 24 bytes.
    return bytes + "\ncheck " +
           QByteArray::number(stateFileCheck(bytes), 16).rightJustified(16, '0') + '\n';
}

// Where the numbers begin: after the third line.
qsizetype numbersAt(const QByteArray& bytes) {
    // Three newlines are stepped past and no more, as the raw numbers behind them can hold newline
    // bytes too. A file with fewer lines would send the search back to the start.
    qsizetype at = 0;
    for (int k = 0; k < 3; ++k)
        at = bytes.indexOf('\n', at) + 1;
    return at;
}

// A file that cannot be opened gives the same empty bytes as an empty one. A link is followed to
// what it leads to.
QByteArray fileBytes(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What lay there before is cut to nothing first, and a short write counts as a failure.
bool writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// Each test builds its learner from a fixed seed and, where files matter, works in temporary
// folders of its own. The measure throughout is the replay, which works from the evidence in
// memory, so a state that came through a file is held against one that did not.
class TestStudyState : public QObject {
    Q_OBJECT
private slots:
    // Written once, then read while the evidence stays, and the same state
    // as the replay's either way; worked out again, without a word, when an
    // answer is added, the review file changes or the day moves on.
    void reusedIsTheReplay_data() {
        // lines goes to Learner as the aim for drills, so 12000 comes to between 203 and 400 a
        // day. then names the one thing changed after a round.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("then");
        QTest::newRow("drills and exams, an answer added") << 1u << 900 << "answer";
        QTest::newRow("a longer journal, the review file changed") << 2u << 12000 << "review";
        QTest::newRow("the next day") << 3u << 600 << "day";
        QTest::newRow("the review file alone") << 4u << 0 << "review";
    }
    void reusedIsTheReplay() {
        QFETCH(quint32, seed);
        QFETCH(int, lines);
        QFETCH(QString, then);
        QTemporaryDir dir;
        // The test writes no journal here: the entries are passed in memory, and the path only
        // settles where the files beside it lie.
        const QString journal = dir.filePath("practice.Tec");
        Learner learner(seed, lines);
        QString why;
        // The second round starts with the file the first one left, now of older evidence. It must
        // be passed over without a problem being reported, and then replaced, so that the next
        // read can use it.
        for (int round = 0; round < 2; ++round) {
            const LearnerState made = learner.state(journal);
            QVERIFY(!made.reused);
            QVERIFY2(made.stateProblem.isEmpty(), qPrintable(made.stateProblem));
            QVERIFY(QFile::exists(stateFileName(journal)));
            // Nothing has changed since the call before, so this state has to come from the file.
            const LearnerState read = learner.state(journal);
            QVERIFY(read.reused);
            QVERIFY2(read.stateProblem.isEmpty(), qPrintable(read.stateProblem));
            // The replay takes the fit the read state reports; with other weights the figures
            // would differ for a reason that has nothing to do with the file. The state just made
            // must match it too, so both calls must have used one fit.
            const LearnerState replay = learner.replayed(read.fit);
            QVERIFY2(sameState(made, replay, learner.groups, why), qPrintable(why));
            QVERIFY2(sameState(read, replay, learner.groups, why), qPrintable(why));
            // Each change touches one part of the evidence. For the review file, ^= 2 turns the
            // last status from 0 to 2 or back, so it differs in either case.
            if (then == "answer")
                learner.add(learner.questions[5], learner.day, false, 0, 99999);
            else if (then == "review")
                learner.review.statuses[learner.questions.size() - 1] ^= 2;
            else
                learner.day = learner.day.addDays(1);
        }
    }

    // The chance at the end of the last day before, from the state where
    // nothing came since: the same as the replay up to that day gives,
    // whatever came on the day itself.
    void chanceBeforeFromTheState_data() {
        // since names what happens between the learner's last day of answers and the moment the
        // chance is asked for.
        QTest::addColumn<QString>("since");
        QTest::newRow("nothing since") << "nothing";
        QTest::newRow("answers of the day itself") << "answers";
        QTest::newRow("an exam of the day itself") << "exam";
        QTest::newRow("the review file dated the day itself") << "review";
        QTest::newRow("the review file dated after the day") << "review after";
        QTest::newRow("the review file dated before the last day") << "review before";
        QTest::newRow("the last day a week back") << "week";
        QTest::newRow("no answer before the day") << "none";
    }
    void chanceBeforeFromTheState() {
        QFETCH(QString, since);
        Learner learner(21, 1200);
        // The constructor's last day becomes the past: the day asked about is the one after it, or
        // a week after it.
        learner.day = learner.day.addDays(since == "week" ? 7 : 1);
        // What is dated the day itself must not move the chance, so it is made to weigh: 20 of the
        // 30 answers are wrong, and so is the whole exam. Exam number 99 cannot clash, as at most
        // nine exams come from the constructor. The review file set ten days back still falls
        // within the journal's span.
        if (since == "answers")
            for (int k = 0; k < 30; ++k)
                learner.add(learner.questions[k], learner.day, k % 3 == 0, 0, k);
        else if (since == "exam")
            for (const QuestionSpan& g : learner.groups)
                learner.add(learner.questions[g.first], learner.day, false, 99, g.first);
        else if (since == "review")
            learner.review.day = learner.day;
        else if (since == "review after")
            learner.review.day = learner.day.addDays(1);
        else if (since == "review before")
            learner.review.day = learner.day.addDays(-10);
        else if (since == "none")
            learner.entries.clear();
        // A default fit is enough, since both ways of working out the chance use the model this
        // state ends up with.
        const LearnerState state = learner.replayed(StoredFit{});
        const std::optional<DailyChance> got =
            chanceBefore(state, learner.questions, learner.groups, learner.entries, learner.review);
        // The long way: the evidence is replayed up to the day before. It is given state.model so
        // that a difference can only come from the memories and not from the model.
        const std::optional<DailyChance> want =
            chanceBefore(learner.questions, learner.groups, learner.entries, learner.review,
                         learner.day, state.model);
        QCOMPARE(got.has_value(), want.has_value());
        // Agreement alone would pass if both wrongly gave nothing. In the "none" row the review
        // file still holds its answers, yet no chance may come of them.
        QCOMPARE(got.has_value(), since != "none");
        if (got) {
            QCOMPARE(got->day, want->day);
            QCOMPARE(got->chance, want->chance); // to the bit
        }
    }

    // The reader's refusals, each of a file right but for one thing.
    void damagedRefused_data() {
        // reason is a piece of the message expected, so a file refused on some other ground fails
        // the row.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "empty"
                               << "check";
        QTest::newRow("truncated") << "truncated"
                                   << "check";
        QTest::newRow("cut within the numbers") << "short"
                                                << "numbers its counts say";
        QTest::newRow("a bad check") << "check"
                                     << "check does not match";
        QTest::newRow("a byte changed") << "byte"
                                        << "check does not match";
        QTest::newRow("of other evidence") << "digest"
                                           << "other answers";
        QTest::newRow("another version") << "version"
                                         << "another version";
        QTest::newRow("no state file") << "fit"
                                       << "no state file";
        QTest::newRow("too many questions") << "questions"
                                            << "do not fit the pool";
        QTest::newRow("more questions than any pool") << "most"
                                                      << "do not fit the pool";
        QTest::newRow("a stability not a number") << "nan"
                                                  << "memory is out of bounds";
        QTest::newRow("a review on no day") << "day"
                                            << "memory is out of bounds";
        QTest::newRow("an exam passed on a failing score") << "passed"
                                                           << "exam's figures";
        QTest::newRow("too large") << "large"
                                   << "larger";
    }
    void damagedRefused() {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        const Learner learner(7, 900);
        StoredFit fit;
        const LearnerState state = learner.replayed(fit);
        AnswersDigest digest = learner.digest(fit);
        const int n = int(learner.questions.size());
        QByteArray bytes = stateFileBytes(state, digest);
        QString why;
        // The untouched bytes must be accepted first; otherwise a refusal below would prove
        // nothing about the change made.
        QVERIFY2(parseStateFile(bytes, digest, fit.fit.weights, n, learner.groups, &why),
                 qPrintable(why));
        // Taken before any change, so the offsets below fit the original bytes. One number of 8
        // bytes comes first, then 14 for each question, then the exams: question q starts at at +
        // 8 + q * 112.
        const qsizetype at = numbersAt(bytes);
        // Puts one 8-byte number in place, little-endian, and makes the check again, so that the
        // number itself has to be refused. The length stays the same, so offsets remain good for a
        // second call.
        auto setNumber = [&](qsizetype offset, quint64 bits) {
            char b[8];
            qToLittleEndian<quint64>(bits, b);
            bytes.replace(offset, 8, b, 8);
            bytes = checkedAgain(bytes);
        };
        // Rows about the check leave it wrong; the others make it again to get past it. Chopping 5
        // bytes takes the newline and four digits of the check. The "digest" row changes what is
        // asked for and leaves the file as it was.
        if (change == "empty")
            bytes.clear();
        else if (change == "truncated")
            bytes.chop(5);
        else if (change == "short")
            bytes = checkedAgain(bytes.remove(at + 8, 8));
        else if (change == "check")
            bytes[bytes.size() - 2] = bytes[bytes.size() - 2] == '0' ? '1' : '0';
        else if (change == "byte")
            bytes[at + 20] = char(bytes[at + 20] ^ 0x10);
        else if (change == "digest")
            digest.low ^= 1;
        else if (change == "version")
            bytes = checkedAgain(bytes.replace("velmora-state 1\n", "velmora-state 2\n"));
        else if (change == "fit")
            bytes = checkedAgain(bytes.replace("velmora-state 1\n", "velmora-fit 1\n"));
        else if (change == "questions") {
            // One question more, its numbers with it.
            bytes.insert(at + 8, bytes.mid(at + 8, 14 * 8));
            // The count goes from 48 to 49 and the copied 112 bytes bear it out, so the only thing
            // wrong is that the pool has 48 questions.
            bytes = checkedAgain(bytes.replace("counts " + QByteArray::number(n) + ' ',
                                               "counts " + QByteArray::number(n + 1) + ' '));
        } else if (change == "most")
            bytes = checkedAgain(
                bytes.replace("counts " + QByteArray::number(n) + ' ', "counts 99999999 "));
        else if (change == "nan")
            setNumber(at + 8 + 4 * 8, 0x7ff8000000000000ULL);
        else if (change == "day") {
            // A question answered (reviews above 0) on no day.
            int q = 0;
            // Ends only if some question was answered, which 900 lines see to.
            while (!state.memories[q].reviewed())
                ++q;
            // The second number of the question's fourteen: for q = 2 it lies at at + 8 + 224 + 8,
            // which is at + 240.
            setNumber(at + 8 + q * 14 * 8 + 8, 0);
        } else if (change == "passed") {
            // Without an exam the offsets below would point past the numbers.
            QVERIFY(!state.check.exams.isEmpty());
            // The exams follow the last question: with 48 questions the first one starts at at +
            // 5384. Its third number becomes 0 and its fifth 1, a pass that its score does not
            // bear out.
            const qsizetype exam = at + 8 + n * 14 * 8;
            setNumber(exam + 2 * 8, 0);
            setNumber(exam + 4 * 8, 1);
        } else if (change == "large")
            bytes = checkedAgain(bytes.insert(at - 1, QByteArray(maxStateFileBytes(n), ' ')));
        // The spaces of the "large" row go before the newline that ends the third line. They alone
        // fill the limit, so the whole is over it.
        QVERIFY(!parseStateFile(bytes, digest, fit.fit.weights, n, learner.groups, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
    }

    // The file beside the journal as it may lie there: never trusted but
    // where it is the learner's own regular file of this evidence, made
    // again where it is not, the state the replay's whatever lay there, and
    // nothing written through a link.
    void fileBesideTheJournal_data() {
        // reused and problem describe the first call made once the file has been put in its place.
        // An empty problem means that none may be reported.
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("reused");
        QTest::addColumn<QString>("problem");
        QTest::newRow("nothing there") << "nothing" << false << "";
        QTest::newRow("its own") << "same" << true << "";
        QTest::newRow("a link of yours to its own") << "own link" << false << "it is a link";
        QTest::newRow("damaged") << "damaged" << false << "check";
        QTest::newRow("truncated") << "truncated" << false << "check";
        QTest::newRow("of another journal") << "foreign" << false << "";
        QTest::newRow("too large") << "large" << false << "larger than any state file";
        QTest::newRow("a folder") << "folder" << false << "not a regular file";
        QTest::newRow("a link to nothing") << "dangling" << false << "it is a link";
        QTest::newRow("a link of another user") << "planted" << false << "it is a link";
        QTest::newRow("a full disk, over a damaged one") << "full" << false << "cannot be written";
    }
    void fileBesideTheJournal() {
        QFETCH(QString, what);
        QFETCH(bool, reused);
        QFETCH(QString, problem);
        if (what == "planted" && ::geteuid() != 0)
            QSKIP("only root can give a link to another user");
        // Targets of links lie in a second folder, so that nothing but the link itself stands
        // beside the journal.
        QTemporaryDir dir, elsewhere;
        const QString journal = dir.filePath("practice.Tec");
        const QString name = stateFileName(journal);
        const QString away = elsewhere.filePath("state");
        const Learner learner(11, 900);
        if (what != "nothing")
            QVERIFY(!learner.state(journal).reused); // the fit file and the state file made
        if (what == "own link") {
            // The contents stay right and are only reached through a link, so a refusal is owed to
            // the link alone.
            QVERIFY(QFile::rename(name, away));
            QVERIFY(QFile::link(away, name));
        } else if (what == "damaged" || what == "full") {
            // One bit in the middle is flipped and the check left as it was. The full-disk row
            // needs this damage too: a good file would be reused and nothing would be written.
            QByteArray bytes = fileBytes(name);
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
            QVERIFY(writeFile(name, bytes));
        } else if (what == "truncated") {
            // Forty bytes take the whole 24-byte check line and 16 bytes before it.
            QVERIFY(writeFile(name, fileBytes(name).chopped(40)));
        } else if (what == "foreign") {
            // A whole file with a right check, but of another learner's answers. It is treated
            // like a file gone stale: not used, and no problem reported.
            Learner other(12, 900);
            QTemporaryDir otherDir;
            other.state(otherDir.filePath("practice.Tec"));
            QVERIFY(writeFile(name, fileBytes(stateFileName(otherDir.filePath("practice.Tec")))));
        } else if (what == "large") {
            // One byte over the limit for this pool.
            QVERIFY(writeFile(
                name, QByteArray(maxStateFileBytes(int(learner.questions.size())) + 1, 'x')));
        } else if (what == "folder") {
            QVERIFY(QFile::remove(name));
            QVERIFY(QDir().mkdir(name));
        } else if (what == "dangling") {
            QVERIFY(QFile::remove(name));
            QVERIFY(QFile::link(elsewhere.filePath("none"), name));
        } else if (what == "planted") {
            // lchown changes the owner of the link itself, where chown would follow it and change
            // the file it leads to.
            QVERIFY(QFile::rename(name, away));
            QVERIFY(QFile::link(away, name));
            QCOMPARE(::lchown(QFile::encodeName(name).constData(), 65534, 65534), 0);
        }
        // Kept for the rows where the old bytes must survive: the file itself on a full disk, or
        // the one a link leads to.
        const QByteArray before = fileBytes(what == "full" ? name : away);
        // Armed just before the call, so that the first write made through fileio fails as on a
        // full disk.
        if (what == "full")
            fileio::FaultInjector::failNth(1, ENOSPC, fileio::Op::Write);
        const LearnerState got = learner.state(journal);
        // Disarmed before the comparisons, because a failed one leaves the function at once and
        // would let the fault reach later rows.
        fileio::FaultInjector::reset();
        QCOMPARE(got.reused, reused);
        // An empty problem is tested on its own, as contains() finds an empty string in any text
        // and would let an unexpected problem through.
        QVERIFY2(problem.isEmpty() ? got.stateProblem.isEmpty()
                                   : got.stateProblem.contains(problem),
                 qPrintable(got.stateProblem));
        QString why;
        // Whatever lay there, the learner loses nothing: the state is still the replay's.
        QVERIFY2(sameState(got, learner.replayed(got.fit), learner.groups, why), qPrintable(why));
        // No file a link leads to is written over, and a file that cannot
        // be written whole is not written at all; no file is made through a
        // link to nothing (the rule of every output).
        if (what == "planted" || what == "own link" || what == "full")
            QCOMPARE(fileBytes(what == "full" ? name : away), before);
        // The rows where a good file must lie there after the call, either kept or made again.
        // Folders, links and the failed write are left out, as there the name still holds what it
        // did.
        const bool madeGood = what != "folder" && what != "dangling" && what != "planted" &&
                              what != "own link" && what != "full";
        if (madeGood) {
            const LearnerState again = learner.state(journal);
            QVERIFY(again.reused);
            QVERIFY2(again.stateProblem.isEmpty(), qPrintable(again.stateProblem));
        }
    }
};

// None of this needs a window system, so the tests run without a display.
QTEST_GUILESS_MAIN(TestStudyState)
#include "tst_study_state.moc"
