// SPDX-License-Identifier: GPL-3.0-or-later
// Appends of several processes to one practice journal at once: two
// processes appending line after line, and a process held at each moment
// of an append that another one could spoil. Every line an append said it
// recorded is there, once; nothing another process wrote is cut.

#include "format/Journal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vel;

namespace {

const QByteArray good1 = "2026-03-01T10:00:00Z\tT1A01\t0123456789abcdef\tdrill\tB\tright\n";
const QByteArray good2 = "2026-03-02T23:59:59Z\tT1A02\tfedcba9876543210\texam-1\tD\twrong\n";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The helper program, started by fork and exec, its standard output in a
// file of its own.
class Appender {
public:
    Appender(const QString& dir, int writer, int count, const QStringList& extra = {})
        : m_out(dir + QStringLiteral("/../appender-%1.out").arg(writer)) {
        QList<QByteArray> args{QByteArray(VELMORA_JOURNAL_APPENDER), QFile::encodeName(dir),
                               QByteArray::number(writer), QByteArray::number(count)};
        for (const QString& a : extra)
            args.append(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const QByteArray out = QFile::encodeName(m_out);
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::dup2(fd, 1) < 0)
                ::_exit(3);
            ::execv(argv[0], argv.data());
            ::_exit(4);
        }
    }
    ~Appender() { kill(); }
    bool started() const { return m_pid > 0; }
    // Waits until the process has stopped itself where it was told to.
    bool stopped() {
        int status = 0;
        return ::waitpid(m_pid, &status, WUNTRACED) == m_pid && WIFSTOPPED(status);
    }
    void resume() { ::kill(m_pid, SIGCONT); }
    void kill() {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_done = true;
        }
    }
    // Waits for the end and gives what it said of each line.
    QStringList finish() {
        int status = 0;
        pid_t got = 0;
        while ((got = ::waitpid(m_pid, &status, 0)) == m_pid && WIFSTOPPED(status))
            ::kill(m_pid, SIGCONT);
        m_done = true;
        if (got != m_pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {QStringLiteral("the helper did not end well")};
        return QString::fromLocal8Bit(readFile(m_out)).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString m_out;
    pid_t m_pid = -1;
    bool m_done = false;
};

// The line the helper writes as line k of writer.
QByteArray helperLine(int writer, int k) {
    JournalEntry e;
    e.time = 1772526600 + k;
    e.setId(QByteArray("W") + QByteArray::number(k));
    e.identity = quint64(writer) << 32 | quint64(k);
    e.answer = 1 + k % 4;
    e.right = k % 3 == 0;
    return journalLine(e);
}

// The lines of the said "ok".
QList<QByteArray> acknowledged(int writer, const QStringList& said) {
    QList<QByteArray> lines;
    for (const QString& s : said)
        if (s.startsWith(QLatin1String("ok ")))
            lines.append(helperLine(writer, s.mid(3).toInt()));
    return lines;
}

// Where the journal's lines are not exactly the ones expected, each once,
// or it ends in a torn line: what is wrong; empty when nothing is.
QString compareLines(const QByteArray& journal, QList<QByteArray> expected) {
    if (!journal.isEmpty() && !journal.endsWith('\n'))
        return QStringLiteral("the journal ends in a torn line");
    QMap<QByteArray, int> count;
    for (const QByteArray& line : journal.split('\n'))
        if (!line.isEmpty())
            ++count[line + '\n'];
    for (const QByteArray& line : expected) {
        if (count.value(line) != 1)
            return QStringLiteral("%1 times: %2").arg(count.value(line)).arg(line.trimmed());
        count.remove(line);
    }
    if (!count.isEmpty())
        return QStringLiteral("a line that should not be there: ") + count.firstKey().trimmed();
    return QString();
}

} // namespace

class TestFormatJournalProcesses : public QObject {
    Q_OBJECT
private slots:
    void twoProcessesAtOnce();
    void heldProcess_data();
    void heldProcess();
};

// Two processes append 20,000 lines each, at once, into a folder with no
// journal yet: both first appends make or join the one journal, and every
// line either says it is recorded is there, once.
void TestFormatJournalProcesses::twoProcessesAtOnce() {
    constexpr int lines = 20000;
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkdir(dir));
    Appender first(dir, 1, lines), second(dir, 2, lines);
    QVERIFY(first.started() && second.started());
    const QStringList one = first.finish(), two = second.finish();
    QCOMPARE(one.size(), lines);
    QCOMPARE(two.size(), lines);
    const QList<QByteArray> expected = acknowledged(1, one) + acknowledged(2, two);
    // Each waits a few seconds at most for the other's one line at a time:
    // none may be refused.
    QCOMPARE(expected.size(), 2 * lines);
    const QString wrong = compareLines(readFile(dir + QStringLiteral("/practice.Tec")), expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const JournalRead read = readJournal(dir + u'/', QStringLiteral("Tec"));
    QCOMPARE(read.entries.size(), 2 * lines);
    QCOMPARE(read.badLineCount, 0);
}

void TestFormatJournalProcesses::heldProcess_data() {
    QTest::addColumn<QByteArray>("before"); // empty: no journal yet
    QTest::addColumn<QStringList>("plan");  // of the held process
    QTest::addColumn<bool>("waits");        // the other's append waits for it
    QTest::addColumn<bool>("heldPastWait"); // and gives up before it goes on
    QTest::addColumn<bool>("heldOk");       // the held append succeeds
    const QStringList tornThenHeld{"short-write", "hold", "truncate", "1"};
    QTest::newRow("its half-written line is not cut, nor is the other's taken back")
        << good1 + good2 << tornThenHeld << true << false << false;
    QTest::newRow("held past the other's wait: the other refuses and cuts nothing")
        << good1 + good2 << tornThenHeld << true << true << false;
    QTest::newRow("held before its write: both lines are recorded")
        << good1 << QStringList{"hold", "write", "1"} << true << false << true;
    QTest::newRow("two first appends: the later one joins the journal made")
        << QByteArray() << QStringList{"hold", "open", "1"} << false << false << true;
    QTest::newRow("a journal made and taken back while the other waits for it")
        << QByteArray() << QStringList{"short-write", "hold", "remove", "1"} << true << false
        << false;
}

// One process is held at a moment of its append; the test appends a line
// meanwhile, then lets it go on.
void TestFormatJournalProcesses::heldProcess() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, plan);
    QFETCH(bool, waits);
    QFETCH(bool, heldPastWait);
    QFETCH(bool, heldOk);
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkdir(dir));
    const QString name = dir + QStringLiteral("/practice.Tec");
    if (!before.isEmpty())
        QVERIFY(writeFile(name, before));
    Appender held(dir, 1, 1, plan);
    QVERIFY(held.started());
    QVERIFY(held.stopped());
    const QByteArray whileHeld = readFile(name);

    JournalEntry e;
    e.time = 1772600000;
    e.setId("T9Z99");
    e.identity = 0x99;
    e.answer = 2;
    JournalAppend mine;
    std::atomic<bool> done{false};
    std::thread other([&] {
        mine = appendJournal(dir + u'/', QStringLiteral("Tec"), e);
        done = true;
    });
    // A check that fails ends the held process before the append is waited for.
    struct Ending {
        Appender& held;
        std::thread& other;
        ~Ending() {
            held.kill();
            if (other.joinable())
                other.join();
        }
    } ending{held, other};
    if (heldPastWait) {
        other.join();
        QCOMPARE(mine.error, EWOULDBLOCK);
        QVERIFY2(mine.text.contains(QStringLiteral("Another program")), qPrintable(mine.text));
        // Nothing of the held process's is touched.
        QCOMPARE(readFile(name), whileHeld);
    } else {
        QTest::qWait(300);
        QCOMPARE(done.load(), !waits);
        if (waits)
            QCOMPARE(readFile(name), whileHeld);
    }
    held.resume();
    const QStringList said = held.finish();
    if (!heldPastWait)
        other.join();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(heldOk ? QLatin1String("ok ") : QLatin1String("failed ")),
             qPrintable(said[0]));
    QList<QByteArray> expected = acknowledged(1, said);
    for (const QByteArray& line : before.split('\n'))
        if (!line.isEmpty())
            expected.append(line + '\n');
    if (heldPastWait) {
        // The journal is whole again once the held append took its line back.
        QString wrong = compareLines(readFile(name), expected);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        mine = appendJournal(dir + u'/', QStringLiteral("Tec"), e);
    }
    QVERIFY2(mine.ok(), qPrintable(mine.text));
    expected.append(journalLine(e));
    const QString wrong = compareLines(readFile(name), expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_GUILESS_MAIN(TestFormatJournalProcesses)
#include "tst_format_journal_processes.moc"
