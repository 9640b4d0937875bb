// SPDX-License-Identifier: GPL-3.0-or-later
// The practice journal: its lines read and reported, appended one whole line
// at a time, and under faults (a torn last line, a disk full, something else
// than a file at its name, two spellings of its name) nothing of it lost.

#include "files/FileIO.h"
#include "format/Journal.h"
#include "study/PracticeExams.h"

#include <algorithm>
#include <cerrno>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vel;

namespace {

// Three sound lines that differ in a way the tests use: good1 is the earliest and a drill, while
// good2 and good3 share one time and one exam, so they are told apart by the order read and count
// as two answers of exam 1.
const QByteArray good1 = "2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\tdrill\tB\tright\n";
const QByteArray good2 = "2026-03-02T23:59:59Z\tT1A02\tfedcba9876543210\texam-1\tD\twrong\n";
const QByteArray good3 = "2026-03-02T23:59:59Z\tT1A03\tfedcba9876543211\texam-1\tA\tright\n";

// The journal functions take the folder with its closing slash, and the names they report are
// compared with dir.filePath(), so the two must join to the same path.
QString folder(const QTemporaryDir& dir) {
    return dir.path() + QLatin1Char('/');
}

// WriteOnly truncates, so a test can call this again on one name to replace the journal. It goes
// through QFile and not through fileio, so a fault set in the injector is not used up here.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The marker keeps a file that cannot be opened from comparing equal to an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Builds an entry from the values a line encodes: time in seconds since 1970 UTC, exam 0 for a
// drill, answer 0 for a blank and 1 to 4 for A to D. Nothing is checked here, so tests can also
// build entries that journalLine must refuse; day, line and file keep their defaults.
JournalEntry entry(qint64 time, const char* id, QuestionIdentity identity, int exam, int answer,
                   bool right) {
    JournalEntry e;
    e.time = time;
    e.setId(id);
    e.identity = identity;
    e.exam = exam;
    e.answer = answer;
    e.right = right;
    return e;
}

// Whether some journal file present was refused.
bool refused(const JournalRead& read) {
    // With no journal present the list is empty and the answer is false: a missing journal is not
    // a refused one.
    return std::any_of(read.files.begin(), read.files.end(),
                       [](const JournalFile& f) { return !f.used; });
}

// 2026-03-03T08:30:00Z
constexpr qint64 march3 = 1772526600;

} // namespace

// Each slot works in a temporary folder of its own or on bytes in memory. The usual path is to
// write a journal, perhaps set a fault, call readJournal or appendJournal, reset the fault, and
// then compare both the returned report and the bytes on disk. The fault injector is the state
// shared between slots, so a fault must be set just before the call it is meant for and cleared
// right after.
class TestFormatJournal : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, also when a failed check has
    // returned early. Without it a fault that was set but not reached would strike in the next
    // row.
    void cleanup() { fileio::FaultInjector::reset(); }

    // Each row gives the bytes of a journal, the number of entries expected, the bad lines counted
    // from 1, whether the tail is torn, and a fragment the first reason must contain. An empty
    // reason means that no bad line is expected.
    void readsLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("badLines");
        QTest::addColumn<bool>("torn");
        QTest::addColumn<QString>("reason"); // of the first bad line
        QTest::newRow("empty file") << QByteArray() << 0 << QList<int>{} << false << QString();
        QTest::newRow("good lines")
            << good1 + good2 + good3 << 3 << QList<int>{} << false << QString();
        // The cut falls after three digits of the identity and there is no line break. Such a tail
        // is flagged as torn and is not listed among the bad lines.
        QTest::newRow("torn last line")
            << good1 + good2.left(30) << 1 << QList<int>{} << true << QString();
        QTest::newRow("five fields") << good1 + "2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\t"
                                                "drill\tB\n"
                                     << 1 << QList<int>{2} << false << "5 fields";
        QTest::newRow("empty line") << "\n" + good1 << 1 << QList<int>{1} << false << "empty";
        // The CR is not stripped, so the last field becomes "right" with a CR behind it, and the
        // line is refused for its grade. The line after it is read as usual.
        QTest::newRow("CR before the LF") << good1.left(good1.size() - 1) + "\r\n" + good2 << 1
                                          << QList<int>{1} << false << "right nor wrong";
        // The shape of the time is right but February has no 30th day, so matching digits and
        // separators is not enough.
        QTest::newRow("no such day")
            << QByteArray("2026-02-30T10:00:00Z\tT1A01\t0123456789abcdef\tdrill\tB\tright\n") << 0
            << QList<int>{1} << false << "time";
        // Only times ending in Z are taken; one with an offset is refused and not converted.
        QTest::newRow("local time")
            << QByteArray("2026-03-01T10:00:00+01:00\tT1A01\t0123456789abcdef\t"
                          "drill\tB\tright\n")
            << 0 << QList<int>{1} << false << "time";
        // Identities have one spelling, in lower-case digits. Were both cases read, an entry
        // written back could differ from the line it came from.
        QTest::newRow("upper-case identity")
            << QByteArray("2026-03-01T10:00:00Z\tT1A01\t0123456789ABCDEF\tdrill\tB\tright\n") << 0
            << QList<int>{1} << false << "identity";
        // Fifteen digits where sixteen are needed; the identity is not padded.
        QTest::newRow("short identity")
            << QByteArray("2026-03-01T10:00:00Z\tT1A01\t0123456789abcde\tdrill\tB\tright\n") << 0
            << QList<int>{1} << false << "identity";
        QTest::newRow("id with a blank")
            << QByteArray("2026-03-01T10:00:00Z\tT1A 01\t0123456789abcdef\tdrill\tB\tright\n") << 0
            << QList<int>{1} << false << "id";
        // Exam 0 stands for a drill inside an entry, so as a mode it is written "drill" and never
        // "exam-0".
        QTest::newRow("exam-0") << QByteArray(
                                       "2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\texam-0\tB\t"
                                       "right\n")
                                << 0 << QList<int>{1} << false << "mode";
        // A leading zero would give one exam two spellings.
        QTest::newRow("exam-01")
            << QByteArray("2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\texam-01\tB\t"
                          "right\n")
            << 0 << QList<int>{1} << false << "mode";
        // One past the highest number, 9999999 + 1, and one digit longer. The reason must name
        // both the number found and the bound.
        QTest::newRow("exam past the highest number")
            << QByteArray("2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\texam-10000000\tB\t"
                          "right\n")
            << 0 << QList<int>{1} << false << "exam-10000000 is past exam-9999999";
        // The same bound two digits further on, and in a second line that shares its day with the
        // line before.
        QTest::newRow("exam-999999999")
            << good1 + "2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\texam-999999999\tB\tright\n"
            << 1 << QList<int>{2} << false << "exam-999999999 is past";
        // The bound itself is still accepted, so the limit is inclusive.
        QTest::newRow("the highest exam number")
            << QByteArray("2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\texam-9999999\tB\t"
                          "right\n")
            << 1 << QList<int>{} << false << QString();
        QTest::newRow("answer E") << QByteArray(
                                         "2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\tdrill\tE\t"
                                         "right\n")
                                  << 0 << QList<int>{1} << false << "answer";
        // An exam's question left blank: "-", always wrong.
        QTest::newRow("a blank answer")
            << good1 + QByteArray("2026-03-01T10:00:05Z\tT1A01\t0123456789abcdef\texam-2\t-\t"
                                  "wrong\n")
            << 2 << QList<int>{} << false << QString();
        // A blank cannot be right. The line is refused as a whole; its grade is not corrected.
        QTest::newRow("a blank graded right")
            << good1 + QByteArray("2026-03-01T10:00:05Z\tT1A01\t0123456789abcdef\texam-2\t-\t"
                                  "right\n")
            << 1 << QList<int>{2} << false << "blank is graded right";
        // A blank is bounded by the exam numbers as any answer is, in the
        // line read in place (on the day of the line before) as in the one
        // read field by field.
        QTest::newRow("a blank at the highest exam number")
            << good1 + QByteArray("2026-03-01T10:00:05Z\tT1A01\t0123456789abcdef\texam-9999999\t"
                                  "-\twrong\n")
            << 2 << QList<int>{} << false << QString();
        QTest::newRow("a blank past the highest exam number")
            << good1 + QByteArray("2026-03-01T10:00:05Z\tT1A01\t0123456789abcdef\texam-10000000\t"
                                  "-\twrong\n")
            << 1 << QList<int>{2} << false << "exam-10000000 is past exam-9999999";
        QTest::newRow("a blank past the highest, on a day of its own")
            << QByteArray("2026-03-04T10:00:05Z\tT1A01\t0123456789abcdef\texam-10000000\t-\t"
                          "wrong\n")
            << 0 << QList<int>{1} << false << "exam-10000000 is past exam-9999999";
        QTest::newRow("answer --")
            << QByteArray("2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\texam-2\t--\twrong\n") << 0
            << QList<int>{1} << false << "answer";
        QTest::newRow("grade Right")
            << QByteArray("2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\tdrill\tB\tRight\n") << 0
            << QList<int>{1} << false << "grade";
        // TABs are not merged: the empty field between them counts, so six fields become seven.
        QTest::newRow("two TABs")
            << QByteArray("2026-03-01T10:00:00Z\t\tT1A01\t0123456789abcdef\tdrill\tB\t"
                          "right\n")
            << 0 << QList<int>{1} << false << "7 fields";
        // The good lines are 1, 3 and 5 and the bad ones 2 and 4, so a bad line costs only itself.
        // "garbage" has no TAB and is therefore one field; the second bad line is not even valid
        // text.
        QTest::newRow("bad lines among good ones")
            << good1 + "garbage\n" + good2 + QByteArray("\xff\xfe\n") + good3 << 3
            << QList<int>{2, 4} << false << "1 fields";
    }
    void readsLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, entries);
        QFETCH(QList<int>, badLines);
        QFETCH(bool, torn);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("practice.Tec"), bytes));
        const JournalRead read = readJournal(folder(dir), QStringLiteral("Tec"));
        QCOMPARE(read.files.size(), 1);
        // Bad lines and a torn tail do not refuse the file; what can be read of it is still used.
        QVERIFY(read.files[0].used);
        QVERIFY(!refused(read));
        QCOMPARE(read.entries.size(), entries);
        QList<int> bad;
        for (const JournalBadLine& b : read.badLines)
            bad << b.line;
        QCOMPARE(bad, badLines);
        // The list and the count agree here because the rows have few bad lines; the list alone is
        // capped at maxReportedBadLines.
        QCOMPARE(read.badLineCount, badLines.size());
        QCOMPARE(read.files[0].tornTail, torn);
        if (!reason.isEmpty()) {
            // The first reason exists at this point, since the comparison of the line numbers
            // above would have returned otherwise.
            QVERIFY2(read.badLines[0].reason.contains(reason), qPrintable(read.badLines[0].reason));
            const QString text = journalBadLineText(read, read.badLines[0]);
            QVERIFY2(text.contains(QStringLiteral("practice.Tec, line %1").arg(badLines[0])),
                     qPrintable(text));
        }
        // Reading changes nothing.
        QCOMPARE(readFile(dir.filePath("practice.Tec")), bytes);
    }

    // Most lines are read in place; every line, good or bad, must come out
    // as it does when read alone (a line alone is read field by field).
    void readsEveryLineAsAlone_data() {
        // The seeds are fixed, so a failing row builds the same lines again when it is run again.
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("mutatedPercent");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("good lines") << 3000 << 0 << 11u;
        QTest::newRow("one in ten changed") << 6000 << 10 << 12u;
        QTest::newRow("most changed") << 6000 << 70 << 13u;
    }
    // Builds random lines, parses them once joined and once each on its own, and compares entries,
    // reasons and line numbers. A shortcut in the joined read that accepts, refuses or decodes a
    // line differently shows up as a difference, without this test knowing the right result for a
    // changed line.
    void readsEveryLineAsAlone() {
        QFETCH(int, lines);
        QFETCH(int, mutatedPercent);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        // Mostly the bytes that sound lines are made of, so that a change often yields a line that
        // is nearly right. There is no line break among them: one would split a line in two and
        // shift every number after it.
        const QByteArray noise = "\t 0123456789:-TZabcdefgABCDE drillexam-rightwrong\x7f\x80";
        const QByteArray answers = "ABCD-";
        QList<QByteArray> text;
        // The steps below are 0 to 3999 seconds, about 2000 on average, so 3000 lines cover some
        // 69 days. The lines therefore include equal times, runs within one day, and crossings of
        // midnight and of the end of a month.
        qint64 time = *parseJournalTime("2026-02-27T20:00:00Z");
        for (int k = 0; k < lines; ++k) {
            time += random.bounded(4000);
            QByteArray id = "T1A" + QByteArray::number(random.bounded(100));
            // One id in twenty has an unusual length, from 1 to 16 bytes, so that the fields after
            // it do not start at their usual places.
            if (random.bounded(20) == 0)
                id = QByteArray(1 + random.bounded(16), 'x');
            // Up to ten digits: one more than a mode may hold.
            const int exam = random.bounded(4) == 0    ? 0
                             : random.bounded(20) == 0 ? int(random.bounded(1u << 31))
                                                       : 1 + int(random.bounded(999));
            // An exam drawn as 0 must become a drill, since "exam-0" is a refused mode.
            QByteArray mode = exam == 0 ? QByteArray("drill") : "exam-" + QByteArray::number(exam);
            // One line in thirty gets "exam-00" to "exam-09", so even the row without changes
            // holds lines that must be refused.
            if (random.bounded(30) == 0)
                mode = "exam-0" + QByteArray::number(random.bounded(10));
            // One answer in five is a blank, and half of all grades are "right", so about one line
            // in ten is a blank graded right and is refused.
            QByteArray line = journalTime(time) + '\t' + id + '\t' +
                              identityText(random.generate64()).toLatin1() + '\t' + mode + '\t' +
                              answers[random.bounded(int(answers.size()))] + '\t' +
                              (random.bounded(2) ? "right" : "wrong");
            // At most one byte of a line is changed: replaced, removed or inserted. A replacement
            // may draw the byte already there, so not every changed line is a bad one.
            if (int(random.bounded(100)) < mutatedPercent) {
                const int at = random.bounded(int(line.size()));
                const char c = noise[random.bounded(int(noise.size()))];
                switch (random.bounded(3)) {
                case 0:
                    line[at] = c;
                    break;
                case 1:
                    line.remove(at, 1);
                    break;
                default:
                    line.insert(at, c);
                }
            }
            // The line break is added after the change, so no change can remove it and each
            // element stays exactly one complete line.
            text.append(line + '\n');
        }
        JournalRead whole;
        whole.files.append({QStringLiteral("practice.Tec"), true, QString(), false});
        parseJournal(text.join(), 0, whole);
        JournalRead alone;
        // Both reads start from the same list of files, so that the file number of their entries
        // can be compared too.
        alone.files = whole.files;
        QList<QString> reasons;
        // A fresh JournalRead for each line means that nothing is carried over from the line
        // before it, not even its day.
        for (int k = 0; k < lines; ++k) {
            JournalRead one;
            one.files = whole.files;
            parseJournal(text[k], 0, one);
            for (JournalEntry e : one.entries) {
                e.line = k + 1;
                alone.entries.append(e);
            }
            for (const JournalBadLine& b : one.badLines)
                reasons.append(QString::number(k + 1) + QLatin1Char(' ') + b.reason);
        }
        QList<QString> got;
        for (const JournalBadLine& b : whole.badLines)
            got.append(QString::number(b.line) + QLatin1Char(' ') + b.reason);
        // The joined read reports only the first maxReportedBadLines bad lines, while the single
        // reads together gathered them all, so only the start of that list can match.
        QCOMPARE(got, reasons.mid(0, maxReportedBadLines));
        // Each line gives either one entry or one bad line, so the count must be the lines that
        // gave no entry, also past the cap on the list.
        QCOMPARE(whole.badLineCount, int(lines - alone.entries.size()));
        QCOMPARE(whole.entries.size(), alone.entries.size());
        // Compared place by place: parseJournal must leave the entries in line order, even where a
        // changed digit has moved a time backwards.
        for (qsizetype k = 0; k < whole.entries.size(); ++k) {
            const JournalEntry& a = whole.entries[k];
            const JournalEntry& b = alone.entries[k];
            const QByteArray where = "line " + QByteArray::number(b.line);
            QVERIFY2(a.line == b.line && a.time == b.time && a.day == b.day &&
                         a.identity == b.identity && a.exam == b.exam && a.answer == b.answer &&
                         a.right == b.right && a.id() == b.id() && a.file == b.file,
                     where.constData());
        }
        // Guards against a run that passes because nearly everything is refused. By the odds
        // above, some 4% of lines have too high an exam number, 3% a leading zero and 10% a blank
        // graded right, which leaves about 84% good, just over the 80% asked for.
        if (mutatedPercent == 0)
            QVERIFY(whole.entries.size() > lines * 8 / 10);
    }

    // A journal is read in parts of 128 KB: lines across the parts, a bad
    // line and a torn tail in a later part, short reads; a read failing
    // midway refuses the file with nothing of it used.
    void readsALongJournalInParts_data() {
        QTest::addColumn<int>("fault"); // 0 none, 1 a read fails, 2 a short read
        QTest::addColumn<int>("nth");
        QTest::newRow("whole") << 0 << 0;
        QTest::newRow("the first read fails") << 1 << 1;
        QTest::newRow("the third read fails") << 1 << 3;
        QTest::newRow("a short first read") << 2 << 1;
        QTest::newRow("a short third read") << 2 << 3;
    }
    void readsALongJournalInParts() {
        QFETCH(int, fault);
        QFETCH(int, nth);
        QTemporaryDir dir;
        QByteArray bytes;
        // Each line below adds 37 seconds, so time order is line order and putting the entries in
        // order cannot move any of them.
        qint64 time = *parseJournalTime("2026-03-01T10:00:00Z");
        const int lines = 9000; // some 520 KB
        // Each entry carries its own line number as its identity, and its exam follows from that
        // number. A line lost, doubled or joined wrongly where two parts meet is then seen at its
        // place.
        for (int k = 1; k <= lines; ++k) {
            JournalEntry e =
                entry(time += 37, "T1A01", QuestionIdentity(k), k % 9, 1 + k % 4, k % 3 != 0);
            bytes += k == 6000 ? QByteArray("not a line\n") : journalLine(e);
        }
        // The bytes end without a line break, so the last part read ends in a torn tail.
        bytes += good1.left(30);
        QVERIFY(writeFile(dir.filePath("practice.Tec"), bytes));
        // Only reads are counted, so the row with 3 fails after two parts have been read without
        // fault.
        if (fault == 1)
            fileio::FaultInjector::failNth(nth, EIO, fileio::Op::Read);
        else if (fault == 2)
            fileio::FaultInjector::shortNth(nth, fileio::Op::Read);
        const JournalRead read = readJournal(folder(dir), QStringLiteral("Tec"));
        // Cleared before the checks, so that a fault which was never reached cannot touch anything
        // later.
        fileio::FaultInjector::reset();
        QCOMPARE(read.files.size(), 1);
        // Nothing of the parts already read may remain: no entries, no bad lines, no torn tail.
        // Otherwise a refused file would look like a shorter journal.
        if (fault == 1) {
            QVERIFY(!read.files[0].used);
            QVERIFY(refused(read));
            QCOMPARE(read.files[0].problem, ioErrorText(EIO));
            QCOMPARE(read.entries.size(), 0);
            QCOMPARE(read.badLines.size(), 0);
            QCOMPARE(read.badLineCount, 0);
            QVERIFY(!read.files[0].tornTail);
        } else {
            // A short read is not an error: the rest comes with the reads after it, and the result
            // equals that of the row without a fault.
            QVERIFY(read.files[0].used);
            QCOMPARE(read.entries.size(), lines - 1);
            QCOMPARE(read.badLineCount, 1);
            QCOMPARE(read.badLines[0].line, 6000);
            QVERIFY(read.files[0].tornTail);
            for (qsizetype k = 0; k < read.entries.size(); ++k) {
                const int line = int(k) + (k >= 5999 ? 2 : 1);
                QCOMPARE(read.entries[k].line, line);
                QCOMPARE(read.entries[k].identity, QuestionIdentity(line));
                QCOMPARE(read.entries[k].exam, line % 9);
            }
        }
        // Reading changes nothing.
        QCOMPARE(readFile(dir.filePath("practice.Tec")), bytes);
    }

    // Takes both sample lines apart and writes them again. They stand in the file with the later
    // one first, so the order of the entries is checked along the way.
    void readsTheFields() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("practice.Gen"), good2 + good1));
        const JournalRead read = readJournal(folder(dir), QStringLiteral("Gen"));
        QCOMPARE(read.entries.size(), 2);
        // In time order, whatever the order of the lines.
        const JournalEntry& a = read.entries[0];
        QCOMPARE(a.id(), QStringLiteral("T1A01"));
        QCOMPARE(a.day, QDate(2026, 3, 1));
        QCOMPARE(a.time, *parseJournalTime("2026-03-01T10:00:00Z"));
        QCOMPARE(a.identity, Q_UINT64_C(0x0123456789abcdef));
        QCOMPARE(a.exam, 0);
        QCOMPARE(a.answer, 2);
        QVERIFY(a.right);
        // Sorting moves the entry but not its line number, which still names its place in the
        // file.
        QCOMPARE(a.line, 2);
        const JournalEntry& b = read.entries[1];
        QCOMPARE(b.day, QDate(2026, 3, 2)); // 23:59:59 UTC is still the 2nd
        QCOMPARE(b.exam, 1);
        QCOMPARE(b.answer, 4);
        QVERIFY(!b.right);
        // The line written for an entry is the line read.
        QCOMPARE(journalLine(a), good1);
        QCOMPARE(journalLine(b), good2);
        QCOMPARE(journalTime(0), QByteArray("1970-01-01T00:00:00Z"));
        // One second before 1970 belongs to the day before. Integer division in C++ rounds towards
        // zero and would put -1 in day 0, so the day has to be rounded down.
        QCOMPARE(journalTime(-1), QByteArray("1969-12-31T23:59:59Z"));
    }

    // The lines in time order whatever the order they were written in, and
    // those of one time in the order read: as a stable sort of them all.
    void timeOrderIsAStableSort_data() {
        // The rows vary where late entries stand, a late one having a smaller time than some entry
        // before it. The values are seconds added to march3.
        QTest::addColumn<QList<qint64>>("times");
        QTest::newRow("none") << QList<qint64>{};
        QTest::newRow("one") << QList<qint64>{5};
        QTest::newRow("in order") << QList<qint64>{1, 2, 2, 3, 9};
        QTest::newRow("one time") << QList<qint64>{4, 4, 4, 4};
        QTest::newRow("reversed") << QList<qint64>{5, 4, 3, 2, 1};
        QTest::newRow("one late at the end") << QList<qint64>{1, 2, 3, 4, 0};
        QTest::newRow("one late at the start") << QList<qint64>{1, 0, 2, 3};
        // A first line far ahead puts every other one among the late.
        QTest::newRow("a first line ahead") << QList<qint64>{99, 1, 2, 3, 4};
        // 5, 6 and 7 are late after 12, and then 13 and 14 are in order again, so a late run must
        // not end the run it interrupts.
        QTest::newRow("a clock set back") << QList<qint64>{10, 11, 12, 5, 6, 7, 13, 14};
        // Ties between late entries and those in order. By line number the result must be 1, 7 for
        // time 1, then 2, 5, 8, 10 for time 2, then 3, 4, 6, 9 for time 3.
        QTest::newRow("late ones tied with ones in order")
            << QList<qint64>{1, 2, 3, 3, 2, 3, 1, 2, 3, 2};
        // Two sorted journals read one after the other, then two more late ones. The times 1 and 7
        // each occur twice, and the one read first must stay first.
        QTest::newRow("two files") << QList<qint64>{1, 3, 5, 7, 2, 4, 6, 8, 1, 7};
        // The late ones belong before the very first entry, so the order by line is 4, 5, 6, 1, 2,
        // 3.
        QTest::newRow("late at the very first place") << QList<qint64>{3, 4, 5, 1, 1, 2};
        QRandomGenerator random(29);
        QList<qint64> few, many;
        for (int k = 0; k < 2000; ++k) {
            // Three entries share each time, and about one in 200 is set back by up to 49 seconds:
            // a nearly sorted list with many ties.
            few.append(k / 3 - (random.bounded(200) == 0 ? random.bounded(50) : 0));
            // 2000 entries over 40 times, some 50 to each, so nearly every place depends on how
            // ties are kept.
            many.append(random.bounded(40));
        }
        QTest::newRow("a few late among many") << few;
        QTest::newRow("no order") << many;
    }
    void timeOrderIsAStableSort() {
        QFETCH(QList<qint64>, times);
        QList<JournalEntry> entries;
        for (qsizetype k = 0; k < times.size(); ++k) {
            // The entries are alike except for time and line, so the line number alone shows
            // whether two entries of one time were swapped.
            entries.append(entry(march3 + times[k], "T1A01", 1, 0, 1, true));
            entries.last().line = int(k) + 1;
        }
        // The reference. It is copied before putInTimeOrder runs, since that works in place.
        QList<JournalEntry> sorted = entries;
        std::stable_sort(
            sorted.begin(), sorted.end(),
            [](const JournalEntry& a, const JournalEntry& b) { return a.time < b.time; });
        putInTimeOrder(entries);
        QList<int> lines, expected;
        for (qsizetype k = 0; k < entries.size(); ++k) {
            lines.append(entries[k].line);
            expected.append(sorted[k].line);
            QCOMPARE(entries[k].time, sorted[k].time);
        }
        QCOMPARE(lines, expected);
    }

    // Follows exam numbers from the journal to the next free one and to the results per exam,
    // first with ordinary numbers, then at the highest number, then with a blank.
    void examNumbers() {
        QTemporaryDir dir;
        JournalRead none = readJournal(folder(dir), QStringLiteral("Tec"));
        QVERIFY(none.files.isEmpty());
        // Without a journal the numbering starts at 1; 0 is taken, since it means a drill.
        QCOMPARE(nextExamNumber(none), 1);
        const QByteArray exam7 =
            "2026-03-05T10:00:00Z\tT1B01\t0123456789abcd01\texam-7\tA\tright\n";
        QVERIFY(writeFile(dir.filePath("practice.Tec"), good1 + good2 + good3 + exam7));
        const JournalRead read = readJournal(folder(dir), QStringLiteral("Tec"));
        // The next number follows the highest one used, 7 + 1. The gap from 2 to 6 is not filled
        // while there is room above.
        QCOMPARE(nextExamNumber(read), 8);
        // Two groups: pass mark 2. Exam 1 had one right of two, exam 7 one of one.
        const QList<PracticeExam> exams = practiceExams(read, 2);
        QCOMPARE(exams.size(), 2);
        QCOMPARE(exams[0].number, 1);
        QCOMPARE(exams[0].day, QDate(2026, 3, 2));
        QCOMPARE(exams[0].answered, 2);
        QCOMPARE(exams[0].right, 1);
        QVERIFY(!exams[0].passed);
        QCOMPARE(exams[1].number, 7);
        // The pass mark is a number of right answers and not a share: exam 7 has one right of one
        // and still fails at 2. With a mark of 1 it passes.
        QVERIFY(!exams[1].passed);
        QVERIFY(practiceExams(read, 1)[1].passed);

        // A number that cannot be followed is refused on reading and named
        // by its line; at the highest number, the next exam takes the lowest
        // one free, which can always be written.
        const QByteArray highest =
            "2026-03-06T10:00:00Z\tT1B02\t0123456789abcd02\texam-9999999\tA\tright\n";
        const QByteArray beyond =
            "2026-03-06T10:00:01Z\tT1B03\t0123456789abcd03\texam-999999999\tA\tright\n";
        QVERIFY(writeFile(dir.filePath("practice.Tec"), good2 + exam7 + highest + beyond));
        // The last line is refused, so its number does not count. The highest number read is
        // 9999999, which has no successor.
        const JournalRead planted = readJournal(folder(dir), QStringLiteral("Tec"));
        QCOMPARE(planted.badLines.size(), 1);
        QCOMPARE(planted.badLines[0].line, 4);
        QVERIFY2(
            journalBadLineText(planted, planted.badLines[0]).contains(QStringLiteral("line 4")),
            qPrintable(journalBadLineText(planted, planted.badLines[0])));
        // Exams 1 and 7 are taken, so the lowest free number is 2.
        QCOMPARE(nextExamNumber(planted), 2);
        QVERIFY(
            !journalLine(entry(march3, "T1A01", 1, nextExamNumber(planted), 1, true)).isEmpty());
        // An empty result is how journalLine refuses an entry. The bound on writing is the one on
        // reading, so no line is written that would be refused afterwards.
        QVERIFY(journalLine(entry(march3, "T1A01", 1, maxJournalExam + 1, 1, true)).isEmpty());
        // A question left blank at the highest number is written and read;
        // past it, it is no more written than an answer is.
        QCOMPARE(journalLine(entry(march3, "T1A01", 1, maxJournalExam, 0, false)),
                 QByteArray("2026-03-03T08:30:00Z\tT1A01\t0000000000000001\texam-9999999\t-\t"
                            "wrong\n"));
        QVERIFY(journalLine(entry(march3, "T1A01", 1, maxJournalExam + 1, 0, false)).isEmpty());

        // An exam's blanks are not among its answers, and an exam dated
        // after the day asked about is none of that day's.
        const QByteArray blank7 =
            "2026-03-05T10:00:01Z\tT1B02\t0123456789abcd02\texam-7\t-\twrong\n";
        QVERIFY(writeFile(dir.filePath("practice.Tec"), good1 + good2 + good3 + exam7 + blank7));
        const JournalRead blanks = readJournal(folder(dir), QStringLiteral("Tec"));
        QCOMPARE(nextExamNumber(blanks), 8);
        const QList<PracticeExam> withBlank = practiceExams(blanks, 1);
        QCOMPARE(withBlank.size(), 2);
        // Exam 7 now has two lines, but the blank one is not counted as answered.
        QCOMPARE(withBlank[1].answered, 1);
        QCOMPARE(withBlank[1].right, 1);
        // Exam 7 is dated 5 March and exam 1 is dated 2 March, so asking about 4 March leaves exam
        // 1 alone.
        const QList<PracticeExam> dayBefore = practiceExams(blanks, 1, QDate(2026, 3, 4));
        QCOMPARE(dayBefore.size(), 1);
        QCOMPARE(dayBefore[0].number, 1);
    }

    // The bound of a journal's bytes holds for every spelling of its name
    // together: a spelling read after others may hold only what they leave,
    // and is refused, named with them, where it holds more.
    void oneBoundOverEverySpelling() {
        QTemporaryDir dir;
        const QByteArray first = dir.filePath("PRACTICE.TEC").toLocal8Bit();
        const QByteArray second = dir.filePath("practice.Tec").toLocal8Bit();
        // The two names differ only by case, so this test needs a file system that tells them
        // apart; otherwise the second write would replace the first file.
        QVERIFY(writeFile(dir.filePath("PRACTICE.TEC"), good1));
        QVERIFY(writeFile(dir.filePath("practice.Tec"), good2));
        // Sparse files: most of the bytes are a hole of no line breaks.
        QCOMPARE(::truncate(first.constData(), maxJournalBytes / 2), 0);
        // Together the two files now hold no more than maxJournalBytes, which is still allowed.
        // Each is one whole line followed by a long tail without a line break, hence one entry
        // from each.
        QCOMPARE(::truncate(second.constData(), maxJournalBytes / 2), 0);
        JournalRead read = readJournal(folder(dir), QStringLiteral("Tec"));
        QCOMPARE(read.files.size(), 2);
        QVERIFY(read.files[0].used && read.files[1].used);
        QCOMPARE(read.entries.size(), 2);
        // One byte more takes the two past the bound. The second file is refused and the first is
        // kept, because files are read in byte order of their names and capitals come first.
        QCOMPARE(::truncate(second.constData(), maxJournalBytes / 2 + 1), 0);
        read = readJournal(folder(dir), QStringLiteral("Tec"));
        QVERIFY(read.files[0].used);
        QVERIFY(!read.files[1].used);
        QCOMPARE(read.entries.size(), 1);
        const QString problem = journalProblemText(read.files[1]);
        QVERIFY2(problem.contains(QStringLiteral("with PRACTICE.TEC it holds more than")),
                 qPrintable(problem));
        // Alone, the same file is within the bound.
        QVERIFY(QFile::remove(dir.filePath("PRACTICE.TEC")));
        read = readJournal(folder(dir), QStringLiteral("Tec"));
        // Half the bound and one byte is fine for a single file: it was the sum that refused it
        // before.
        QVERIFY(read.files[0].used);
    }

    void appends() {
        QTemporaryDir dir;
        const QString name = dir.filePath("practice.Tec");
        // A small identity shows the zeros filled in up to sixteen digits, exam 0 is written as
        // "drill", and answer 3 as C.
        JournalAppend a = appendJournal(folder(dir), QStringLiteral("Tec"),
                                        entry(march3, "T1A01", 0x1234, 0, 3, true));
        QVERIFY2(a.ok(), qPrintable(a.text));
        QCOMPARE(a.name, name);
        const QByteArray first = "2026-03-03T08:30:00Z\tT1A01\t0000000000001234\tdrill\tC\tright\n";
        QCOMPARE(readFile(name), first);
        // An identity with every bit set must come out as sixteen f's, so it has to be written as
        // unsigned. 61 seconds more move both the minute and the second.
        a = appendJournal(folder(dir), QStringLiteral("Tec"),
                          entry(march3 + 61, "T1A02", 0xffffffffffffffffULL, 12, 1, false));
        QVERIFY(a.ok());
        QCOMPARE(readFile(name),
                 first + "2026-03-03T08:31:01Z\tT1A02\tffffffffffffffff\texam-12\tA\twrong\n");
        // An exam's question left blank: "-", wrong.
        a = appendJournal(folder(dir), QStringLiteral("Tec"),
                          entry(march3 + 62, "T1A03", 3, 12, 0, false));
        QVERIFY(a.ok());
        QVERIFY(readFile(name).endsWith(
            "2026-03-03T08:31:02Z\tT1A03\t0000000000000003\texam-12\t-\twrong\n"));
        // An entry that cannot be written is refused and writes nothing: an
        // answer past D, a blank graded right.
        for (const JournalEntry& bad :
             {entry(march3, "T1A01", 1, 0, 5, true), entry(march3, "T1A01", 1, 3, 0, true)}) {
            // Refused with EINVAL. That nothing was written shows below, where the journal still
            // holds three entries.
            a = appendJournal(folder(dir), QStringLiteral("Tec"), bad);
            QCOMPARE(a.error, EINVAL);
        }
        // A TAB inside an id would split the line into more fields, so setId refuses it before it
        // can reach a line.
        QVERIFY(!JournalEntry().setId("T1A\t01"));
        QVERIFY(journalLine(entry(march3, "", 1, 0, 1, true)).isEmpty());
        const JournalRead read = readJournal(folder(dir), QStringLiteral("Tec"));
        QCOMPARE(read.entries.size(), 3);
        QCOMPARE(read.entries[2].answer, 0);
        QVERIFY(!read.entries[2].right);
    }

    // A line cut short by a crash is left out when reading and cut off
    // before the next append; nothing before it is touched.
    void appendCutsATornLine() {
        QTemporaryDir dir;
        const QString name = dir.filePath("practice.Tec");
        // The second line is cut within its id. Were the new line simply added, it would join this
        // remnant and both would be lost as one bad line.
        QVERIFY(writeFile(name, good1 + good2.left(25)));
        const JournalAppend a = appendJournal(folder(dir), QStringLiteral("Tec"),
                                              entry(march3, "T1A05", 5, 0, 1, true));
        QVERIFY(a.ok());
        const QByteArray now = readFile(name);
        QCOMPARE(now, good1 + journalLine(entry(march3, "T1A05", 5, 0, 1, true)));
        // A file of one torn line only.
        QVERIFY(writeFile(name, good1.left(10)));
        // Here the whole content is the torn tail, so there is no line break to cut back to: the
        // file is emptied and the new line becomes its first.
        QVERIFY(
            appendJournal(folder(dir), QStringLiteral("Tec"), entry(march3, "T1A05", 5, 0, 1, true))
                .ok());
        QCOMPARE(readJournal(folder(dir), QStringLiteral("Tec")).entries.size(), 1);
    }

    void appendFaults_data() {
        // The operation and the error are kept as int columns, so that the enumeration needs no
        // registration as a Qt metatype.
        QTest::addColumn<int>("fault"); // 0 fail, 1 short
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << 0 << int(fileio::Op::Write) << ENOSPC << "Sorry--Disk full";
        // A short write sets no error of its own; the append must report it as a full disk, with
        // ENOSPC.
        QTest::newRow("short write") << 1 << int(fileio::Op::Write) << ENOSPC << "Sorry--Disk full";
        QTest::newRow("sync fails") << 0 << int(fileio::Op::Sync) << EIO << "Sorry--I/O error 5";
        QTest::newRow("read-only disk")
            << 0 << int(fileio::Op::Open) << EROFS << "Sorry--File access denied";
    }
    void appendFaults() {
        QFETCH(int, fault);
        QFETCH(int, op);
        QFETCH(int, error);
        QFETCH(QString, reason);
        // Run once with a journal present and once without, since a failed append must then leave
        // either the old whole lines or no file at all.
        for (const bool exists : {true, false}) {
            QTemporaryDir dir;
            const QString name = dir.filePath("practice.Tec");
            // A journal with a torn tail: on a failed append it stays as it was.
            const QByteArray before = good1 + good2.left(7);
            if (exists)
                QVERIFY(writeFile(name, before));
            if (fault == 0)
                fileio::FaultInjector::failNth(1, error, fileio::Op(op));
            else
                fileio::FaultInjector::shortNth(1, fileio::Op(op));
            const JournalAppend a = appendJournal(folder(dir), QStringLiteral("Tec"),
                                                  entry(march3, "T1A01", 1, 0, 2, false));
            fileio::FaultInjector::reset();
            QCOMPARE(a.error, error);
            QVERIFY2(a.text.startsWith(reason), qPrintable(a.text));
            QVERIFY2(a.text.contains(name), qPrintable(a.text));
            if (exists) {
                // Only the torn tail may have gone; every whole line is there.
                const QByteArray now = readFile(name);
                // Both are right, depending on how far the append got: when the open fails the
                // torn tail is still there, and when a later step fails it may already have been
                // cut off.
                QVERIFY(now == before || now == good1);
            } else {
                // A journal created for this append is removed again, so a failure does not leave
                // an empty file behind.
                QVERIFY(!QFileInfo::exists(name));
            }
            // The next append goes through.
            QVERIFY(appendJournal(folder(dir), QStringLiteral("Tec"),
                                  entry(march3, "T1A01", 1, 0, 2, false))
                        .ok());
            const JournalRead read = readJournal(folder(dir), QStringLiteral("Tec"));
            // With a journal before, good1 and the new line; without one, the new line alone. The
            // failed attempt adds nothing in either case.
            QCOMPARE(read.entries.size(), exists ? 2 : 1);
            QVERIFY(read.badLines.isEmpty());
            QVERIFY(!read.files[0].tornTail);
        }
    }

    // A failed append whose take-back fails too: the report says what of the
    // line stays, and that is what the file holds; whole lines are never
    // touched, and the next append leaves a journal of whole lines.
    void takeBackFails_data() {
        // Every row sets two or three faults at once: one that fails the append, one for the cut
        // that should undo it, and in some rows one for the removal of a new file. The last column
        // says what must then be left.
        QTest::addColumn<QByteArray>("before"); // empty: no journal yet
        QTest::addColumn<int>("fault");    // 0 the write fails, 1 it is short, 2 the flush fails
        QTest::addColumn<int>("cut");      // which cut fails (the take-back's, or 0)
        QTest::addColumn<bool>("removal"); // the removal of a journal made for it fails
        QTest::addColumn<int>("left");     // JournalAppend::Left
        using Left = JournalAppend::Left;
        QTest::newRow("short write, the cut fails")
            << good1 + good2 << 1 << 1 << false << int(Left::PartOfLine);
        // The torn line is cut off first, and that cut must succeed. The one that takes back the
        // new line is therefore the second.
        QTest::newRow("short write after a torn line's cut, the cut fails")
            << good1 + good2.left(7) << 1 << 2 << false << int(Left::PartOfLine);
        // By the time of the flush the line has been written in full, so a failed cut leaves a
        // whole line and not a part of one.
        QTest::newRow("the flush fails, the cut fails")
            << good1 << 2 << 1 << false << int(Left::WholeLine);
        // The write put nothing into the file, so there is nothing to take back and the failed cut
        // leaves no trace.
        QTest::newRow("the write fails, the cut fails")
            << good1 << 0 << 1 << false << int(Left::Nothing);
        // For a new journal, removing the file undoes the append even when the cut has failed.
        QTest::newRow("short write into a new journal, the cut fails")
            << QByteArray() << 1 << 1 << false << int(Left::Nothing);
        QTest::newRow("short write into a new journal, the cut and the removal fail")
            << QByteArray() << 1 << 1 << true << int(Left::PartOfLine);
        QTest::newRow("the flush of a new journal fails, the cut and the removal fail")
            << QByteArray() << 2 << 1 << true << int(Left::WholeLine);
    }
    void takeBackFails() {
        QFETCH(QByteArray, before);
        QFETCH(int, fault);
        QFETCH(int, cut);
        QFETCH(bool, removal);
        QFETCH(int, left);
        QTemporaryDir dir;
        const QString name = dir.filePath("practice.Tec");
        if (!before.isEmpty())
            QVERIFY(writeFile(name, before));
        // The whole lines before, and the line the append writes.
        const QByteArray whole = before.left(before.lastIndexOf('\n') + 1);
        const JournalEntry e = entry(march3, "T1A01", 7, 0, 1, true);
        const QByteArray line = journalLine(e);

        if (fault == 0)
            fileio::FaultInjector::failNth(1, ENOSPC, fileio::Op::Write);
        else if (fault == 1)
            fileio::FaultInjector::shortNth(1, fileio::Op::Write);
        else
            fileio::FaultInjector::failNth(1, EIO, fileio::Op::Sync);
        // This adds to the fault set above and does not replace it. Each operation has a count of
        // its own, so the write or flush fails first and then the cut.
        fileio::FaultInjector::alsoFailNth(cut, EIO, fileio::Op::Truncate);
        if (removal)
            fileio::FaultInjector::alsoFailNth(1, EIO, fileio::Op::Remove);
        const JournalAppend a = appendJournal(folder(dir), QStringLiteral("Tec"), e);
        fileio::FaultInjector::reset();

        QVERIFY(!a.ok());
        // The report keeps the error that made the append fail. In the rows with a failed or short
        // write it stays ENOSPC, although the cut then failed with EIO.
        QCOMPARE(a.error, fault == 2 ? EIO : ENOSPC);
        QCOMPARE(int(a.left), left);
        QVERIFY2(a.text.contains(name), qPrintable(a.text));
        // What the report says stays is what the file holds.
        const bool exists = QFileInfo::exists(name);
        const QByteArray now = exists ? readFile(name) : QByteArray();
        switch (JournalAppend::Left(left)) {
        // No warning is given when nothing stays. The torn tail from before may be there or may be
        // cut, and a file exists only if one did before.
        case JournalAppend::Left::Nothing:
            QVERIFY(!a.text.contains(QStringLiteral("taken back")));
            QVERIFY(now == before || now == whole);
            QCOMPARE(exists, !before.isEmpty());
            break;
        case JournalAppend::Left::PartOfLine:
            QVERIFY2(a.text.contains(QStringLiteral("Part of the answer could not be taken back")),
                     qPrintable(a.text));
            // What stays behind the old lines must be a true start of the new line, longer than
            // nothing and shorter than the whole.
            QVERIFY(now.startsWith(whole));
            QVERIFY(now.size() > whole.size() && now.size() < whole.size() + line.size());
            QVERIFY(line.startsWith(now.mid(whole.size())));
            break;
        case JournalAppend::Left::WholeLine:
            QVERIFY2(a.text.contains(QStringLiteral("The answer could not be taken back")),
                     qPrintable(a.text));
            QCOMPARE(now, whole + line);
            break;
        }
        const JournalRead read = readJournal(folder(dir), QStringLiteral("Tec"));
        const qsizetype wholeLines = whole.count('\n');
        // The comparison adds 1 when the whole line stayed: it is then an entry like any other,
        // although the append reported a failure.
        QCOMPARE(read.entries.size(),
                 wholeLines + (JournalAppend::Left(left) == JournalAppend::Left::WholeLine));
        QVERIFY(read.badLines.isEmpty());
        // When the journal was removed the list of files is empty, and nothing can be torn.
        QCOMPARE(read.files.isEmpty() ? false : read.files[0].tornTail,
                 JournalAppend::Left(left) == JournalAppend::Left::PartOfLine);

        // The next append cuts what is torn and leaves whole lines only.
        QVERIFY(appendJournal(folder(dir), QStringLiteral("Tec"), e).ok());
        const JournalRead after = readJournal(folder(dir), QStringLiteral("Tec"));
        QVERIFY(!after.files[0].tornTail);
        QVERIFY(after.badLines.isEmpty());
        // Always one more than before. Where the first attempt left its whole line, the same entry
        // now stands there twice, and both are read.
        QCOMPARE(after.entries.size(), read.entries.size() + 1);
        QVERIFY(readFile(name).endsWith(line));
    }

    // A fault at any one file operation of an append: the append either
    // reports it and leaves every whole line as it was, or succeeds with the
    // line in place; never a torn or lost line.
    void everyFaultLeavesTheWholeLines() {
        const JournalEntry e = entry(march3, "T1A01", 7, 0, 1, true);
        for (const bool exists : {true, false}) {
            // With no kind given, the injector counts every file operation. When an append makes
            // fewer than n of them the fault is never reached and the append succeeds, so the loop
            // may run past the last one.
            for (int n = 1; n <= 16; ++n) {
                QTemporaryDir dir;
                const QString name = dir.filePath("practice.Tec");
                const QByteArray before = exists ? good1 + good2 : QByteArray();
                if (exists)
                    QVERIFY(writeFile(name, before));
                fileio::FaultInjector::failNth(n, EIO);
                const JournalAppend a = appendJournal(folder(dir), QStringLiteral("Tec"), e);
                fileio::FaultInjector::reset();
                const QByteArray now = QFileInfo::exists(name) ? readFile(name) : QByteArray();
                // The report decides what is expected: on success the old lines and the new one,
                // on failure exactly the old bytes.
                const QByteArray want = a.ok() ? before + journalLine(e) : before;
                QVERIFY2(
                    now == want,
                    qPrintable(QStringLiteral("fault at operation %1: %2").arg(n).arg(a.text)));
                QVERIFY(a.ok() || a.text.contains(name));
            }
        }
    }

    // Something else than a file of the learner's at the name: nothing is
    // read, written or blocked on, and what lies there is left as it was.
    void notAFileOfTheUsers_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("another user's link") << "other";
        QTest::newRow("link to another user's file") << "other-target";
        QTest::newRow("too large") << "large";
    }
    // Puts each kind of thing at the journal's name, then reads and appends. Both must refuse,
    // name the path, and leave the name and whatever it leads to unchanged.
    void notAFileOfTheUsers() {
        QFETCH(QString, what);
        const bool root = ::geteuid() == 0;
        // The prefix covers both rows that change an owner.
        if (!root && what.startsWith(QLatin1String("other")))
            QSKIP("only root can give a file to another user");
        QTemporaryDir dir, elsewhere;
        const QString name = dir.filePath("practice.Tec");
        const QByteArray nameBytes = QFile::encodeName(name);
        const QString outside = elsewhere.filePath("journal");
        if (what == QLatin1String("fifo")) {
            // A plain open of a fifo for reading waits until someone opens it for writing, so a
            // reader that did not guard against this would hang the test.
            QCOMPARE(::mkfifo(nameBytes.constData(), 0666), 0);
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(name));
        } else if (what == QLatin1String("dangling")) {
            // The link's target does not exist. An append that followed the link and created the
            // file would leave a journal in the other folder, which the last check looks for.
            QVERIFY(QFile::link(outside, name));
        } else if (what == QLatin1String("large")) {
            QVERIFY(writeFile(name, good1));
            // One byte over the bound, made by extending the file without writing all those bytes.
            QCOMPARE(::truncate(nameBytes.constData(), maxJournalBytes + 1), 0);
        } else {
            QVERIFY(writeFile(outside, good1));
            QVERIFY(QFile::link(outside, name));
            // lchown changes the owner of the link itself, while chown on the target leaves the
            // link with the current user. These are two separate reasons to refuse.
            if (what == QLatin1String("other"))
                QCOMPARE(::lchown(nameBytes.constData(), 65534, 65534), 0);
            else
                QCOMPARE(::chown(QFile::encodeName(outside).constData(), 65534, 65534), 0);
        }
        struct stat before {};
        // lstat looks at the name itself and does not follow a link, so a link replaced by a file
        // would be noticed.
        QCOMPARE(::lstat(nameBytes.constData(), &before), 0);

        const JournalRead read = readJournal(folder(dir), QStringLiteral("Tec"));
        // What lies there is still listed, marked as not used, so that the learner can be told
        // about it; it is not passed over as a missing journal.
        QCOMPARE(read.files.size(), 1);
        QVERIFY(refused(read));
        QVERIFY(read.entries.isEmpty());
        const QString problem = journalProblemText(read.files[0]);
        QVERIFY2(problem.contains(name), qPrintable(problem));

        const JournalAppend a = appendJournal(folder(dir), QStringLiteral("Tec"),
                                              entry(march3, "T1A01", 1, 0, 2, false));
        QVERIFY(!a.ok());
        QVERIFY2(a.text.contains(name), qPrintable(a.text));
        QVERIFY2(a.text.contains(what == QLatin1String("large")
                                     ? QStringLiteral("the most")
                                     : QStringLiteral("a file of yours")),
                 qPrintable(a.text));
        struct stat after {};
        QCOMPARE(::lstat(nameBytes.constData(), &after), 0);
        // The same inode, size and mode mean that it was not replaced, written to or turned into
        // something else.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mode, before.st_mode);
        if (what.startsWith(QLatin1String("other")))
            QCOMPARE(readFile(outside), good1);
        if (what == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(outside));
    }

    // The learner's own link is followed, to their own file.
    void ownLinkIsFollowed() {
        QTemporaryDir dir, elsewhere;
        const QString outside = elsewhere.filePath("journal");
        QVERIFY(writeFile(outside, good1));
        QVERIFY(QFile::link(outside, dir.filePath("practice.Tec")));
        // Both the link and its target belong to the current user here, in contrast to the refused
        // rows above.
        QCOMPARE(readJournal(folder(dir), QStringLiteral("Tec")).entries.size(), 1);
        QVERIFY(appendJournal(folder(dir), QStringLiteral("Tec"),
                              entry(march3, "T1A01", 1, 0, 2, false))
                    .ok());
        QCOMPARE(readJournal(folder(dir), QStringLiteral("Tec")).entries.size(), 2);
        // The line went through the link into its target. An append that replaced the name with a
        // new file would have destroyed the link.
        QVERIFY(QFileInfo(dir.filePath("practice.Tec")).isSymLink());
    }

    // Two journals of one pool under names that differ by case: both are
    // read, their lines merged in time order; appends go to the first in
    // byte order, as every name of the program's is matched.
    void twoSpellings() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("practice.Tec"), good2 + good3));
        QVERIFY(writeFile(dir.filePath("PRACTICE.TEC"), good1 + "bad\n"));
        // The pool is given in a third spelling, which matches both files.
        const JournalRead read = readJournal(folder(dir), QStringLiteral("tec"));
        QCOMPARE(read.files.size(), 2);
        // Capitals come before small letters in byte order, so this file is number 0 although it
        // was written second.
        QCOMPARE(read.files[0].name, dir.filePath("PRACTICE.TEC"));
        QCOMPARE(read.entries.size(), 3);
        QCOMPARE(read.entries[0].id(), QStringLiteral("T1A01"));
        QCOMPARE(read.entries[0].file, 0);
        // An entry keeps the number of the file it came from after the merge, which is what ties a
        // line number to the right journal.
        QCOMPARE(read.entries[1].file, 1);
        QCOMPARE(read.badLines.size(), 1);
        QCOMPARE(read.badLines[0].file, 0);
        // Exam 1 stands only in the second file, so the next number takes all the files into
        // account.
        QCOMPARE(nextExamNumber(read), 2);
        QVERIFY(
            appendJournal(folder(dir), QStringLiteral("Tec"), entry(march3, "T1A09", 9, 2, 1, true))
                .ok());
        QCOMPARE(readFile(dir.filePath("practice.Tec")), good2 + good3);
        // The bad line stays where it is: an append cuts off only a tail without a line break, and
        // this line is complete.
        QCOMPARE(readFile(dir.filePath("PRACTICE.TEC")),
                 good1 + "bad\n" + journalLine(entry(march3, "T1A09", 9, 2, 1, true)));
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestFormatJournal)
#include "tst_format_journal.moc"
