// SPDX-License-Identifier: GPL-3.0-or-later
// Files replaced as one (files/FileSet.h): a set of new files, second
// names and removals with an intent record. Every operation of the file layer
// fails in turn, and after each failed set the old files are checked, byte
// for byte, with nothing added; a set killed before each operation in turn
// is completed or undone by the next run's recovery; and the folder lock is
// released by the kernel when its holder is killed, and names its holder
// while it is held.

#include "files/FileIO.h"
#include "files/FileSet.h"
#include "files/FolderLock.h"
#include "files/Recovery.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <csignal>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace vel;
using fileio::FaultInjector;
using fileio::FileSet;
using vel::test::readFile;
using vel::test::writeFile;

namespace {

const QString tag = QStringLiteral("tst-set");

// The files the sets of these tests write, and their folder "sub".
const fileio::RecordNames names{
    [](const QString& relative) {
        return QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "d.kept", "sub/a.txt"}.contains(
            relative);
    },
    [](const QString& relative) { return relative == QLatin1String("sub"); },
    {}};

QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> files;
    QDir d(dir);
    for (const QString& name :
         d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        files.insert(name, readFile(d.filePath(name)));
    return files;
}

// A folder holding a.txt and b.txt, and a set that replaces both and adds
// c.txt; with more, d.txt too, which the set names again as d.kept and
// removes.
struct Folder {
    QTemporaryDir dir;
    QString path;
    bool more = false;

    explicit Folder(bool more) : path(dir.path()), more(more) {
        writeFile(file("a.txt"), "old a");
        writeFile(file("b.txt"), "old b");
        if (more)
            writeFile(file("d.txt"), "old d");
    }
    QString file(const char* name) const { return QDir(path).filePath(QString::fromLatin1(name)); }
    QString intentRecord() const { return file(".journal"); }

    void fill(FileSet& set) const {
        set.write(file("a.txt"), "new a");
        set.write(file("b.txt"), "new b");
        set.write(file("c.txt"), "new c");
        if (more) {
            set.link(file("d.txt"), file("d.kept"));
            set.remove(file("d.txt"));
        }
    }
    QMap<QString, QByteArray> newState() const {
        QMap<QString, QByteArray> s{{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}};
        if (more)
            s.insert("d.kept", "old d");
        return s;
    }
};

} // namespace

class TestFileSet : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultInjector::reset(); }
    void everyOperationFailing_data();
    void everyOperationFailing();
    void killedBeforeEveryOperation_data();
    void killedBeforeEveryOperation();
    void recordBeyondItsNames_data();
    void recordBeyondItsNames();
    void lockHeldAndReleasedByAKill();
};

void TestFileSet::everyOperationFailing_data() {
    QTest::addColumn<bool>("more");
    QTest::addColumn<bool>("record");
    QTest::newRow("three files") << false << false;
    QTest::newRow("three files, a second name and a removal, with an intent record")
        << true << true;
}

// Until the last file is in place every fault is reported and the old
// files are as they were, with nothing beside them; after that the set
// stands, and whatever it could not tidy is told.
void TestFileSet::everyOperationFailing() {
    QFETCH(bool, more);
    QFETCH(bool, record);
    int operations = 0;
    {
        Folder f(more);
        FileSet set(tag, record ? f.intentRecord() : QString());
        f.fill(set);
        FaultInjector::reset();
        QVERIFY(set.prepare() && set.commit());
        operations = FaultInjector::operations();
        QCOMPARE(snapshot(f.path), f.newState());
    }
    int failed = 0;
    for (int n = 1; n <= operations; ++n) {
        Folder f(more);
        const QMap<QString, QByteArray> before = snapshot(f.path);
        bool done = false;
        QList<FileSet::Problem> problems;
        FileSet::Failure failure;
        {
            FileSet set(tag, record ? f.intentRecord() : QString());
            f.fill(set);
            FaultInjector::failNth(n, EIO);
            done = set.prepare() && set.commit();
            FaultInjector::reset();
            problems = set.problems();
            failure = set.failure();
        }
        const QString at = QStringLiteral("operation %1").arg(n);
        QMap<QString, QByteArray> now = snapshot(f.path);
        for (const FileSet::Problem& p : std::as_const(problems))
            now.remove(QFileInfo(p.path).fileName());
        if (done) {
            // An intent record left is the one that says which second names to
            // remove: the next run's recovery does, and then all is new.
            if (now.contains(".journal")) {
                QCOMPARE(fileio::recoverFileSet(f.intentRecord(), tag, names).kind,
                         fileio::Recovery::Kind::Completed);
                now = snapshot(f.path);
            }
            QVERIFY2(now == f.newState(), qPrintable(at));
            continue;
        }
        ++failed;
        QVERIFY2(failure.error == EIO, qPrintable(at));
        QVERIFY2(failure.step != FileSet::Step::None, qPrintable(at));
        QVERIFY2(problems.isEmpty(), qPrintable(at));
        QVERIFY2(now == before, qPrintable(at + u' ' + now.keys().join(u' ')));
    }
    QVERIFY(failed > operations / 2);
}

void TestFileSet::killedBeforeEveryOperation_data() {
    QTest::addColumn<bool>("more");
    QTest::newRow("three files") << false;
    QTest::newRow("three files, a second name and a removal") << true;
}

// In a child process the set is killed before each operation in turn; the
// recovery and the removal of temporary names leave the old files or the
// new ones, whole.
void TestFileSet::killedBeforeEveryOperation() {
    QFETCH(bool, more);
    int operations = 0;
    {
        Folder f(more);
        FileSet set(tag, f.intentRecord());
        f.fill(set);
        FaultInjector::reset();
        QVERIFY(set.prepare() && set.commit());
        operations = FaultInjector::operations();
    }
    int old = 0, fresh = 0;
    for (int n = 1; n <= operations; ++n) {
        Folder f(more);
        const QMap<QString, QByteArray> before = snapshot(f.path);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FileSet set(tag, f.intentRecord());
            f.fill(set);
            FaultInjector::reset();
            FaultInjector::killAtNth(n);
            static_cast<void>(set.prepare() && set.commit());
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        const fileio::Recovery r = fileio::recoverFileSet(f.intentRecord(), tag, names);
        QVERIFY(r.problems.isEmpty());
        QVERIFY(fileio::removeTemporaries(f.path, tag).isEmpty());
        const QMap<QString, QByteArray> now = snapshot(f.path);
        const QString at =
            QStringLiteral("killed before operation %1: %2").arg(n).arg(now.keys().join(u' '));
        QVERIFY2(now == before || now == f.newState(), qPrintable(at));
        // An intent record is found exactly where the run had begun to rename.
        QCOMPARE(r.kind == fileio::Recovery::Kind::Completed, now == f.newState());
        ++(now == before ? old : fresh);
    }
    QVERIFY(old > 0 && fresh > 0);
}

void TestFileSet::recordBeyondItsNames_data() {
    QTest::addColumn<QByteArray>("record"); // %1 stands for the folder outside
    QTest::addColumn<QString>("why");
    QTest::newRow("a full path outside")
        << QByteArray("undo\nwrite %1/key.txt %1/.key.txt.tst-set-1-0 -\n")
        << "none of the program's";
    QTest::newRow("a path up and out")
        << QByteArray("undo\nwrite ../outside/key.txt ../outside/.key.txt.tst-set-1-0 -\n")
        << "none of the program's";
    QTest::newRow("a second name outside")
        << QByteArray("undo\nlink %1/key.txt %1/.key.txt.tst-set-1-0 -\n")
        << "none of the program's";
    QTest::newRow("a name the program never writes")
        << QByteArray("undo\nwrite z.txt .z.txt.tst-set-1-0 -\n") << "none of the program's";
    QTest::newRow("a folder outside")
        << QByteArray("undo\nfolder %1/empty\nwrite a.txt .a.txt.tst-set-1-0 -\n")
        << "none of the program's";
    QTest::newRow("a link on the way")
        << QByteArray("undo\nwrite sub/a.txt sub/.a.txt.tst-set-1-0 -\n") << "goes through";
    QTest::newRow("a replacement through a link on the way")
        << QByteArray("forward\nwrite sub/a.txt sub/.a.txt.tst-set-1-0 -\n") << "goes through";
}

// A record that names anything but the set's own names in its folder is
// followed in nothing: neither the record nor any file, inside the folder
// or outside it, changes, and the recovery says why.
void TestFileSet::recordBeyondItsNames() {
    QFETCH(QByteArray, record);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("folder");
    const QString outside = QDir(dir.path()).filePath("outside");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(outside + "/empty"));
    writeFile(QDir(folder).filePath("a.txt"), "the folder's own");
    writeFile(QDir(outside).filePath("key.txt"), "a key of the learner's");
    writeFile(QDir(outside).filePath(".key.txt.tst-set-1-0"), "a replacement");
    writeFile(QDir(outside).filePath("a.txt"), "a file of the learner's");
    writeFile(QDir(outside).filePath(".a.txt.tst-set-1-0"), "a replacement");
    QVERIFY(QFile::link(outside, QDir(folder).filePath("sub")));
    const QString path = QDir(folder).filePath(".journal");
    writeFile(path, "velmora file set 1\n" +
                        QString::fromLatin1(record).arg(outside).toLocal8Bit() + "end\n");
    const QMap<QString, QByteArray> inside = snapshot(folder), there = snapshot(outside);
    for (const fileio::RecoveryMode mode :
         {fileio::RecoveryMode::LookOnly, fileio::RecoveryMode::CarryOut}) {
        const fileio::Recovery r = fileio::recoverFileSet(path, tag, names, mode);
        QCOMPARE(r.kind, fileio::Recovery::Kind::Refused);
        QVERIFY2(r.why.contains(why), qPrintable(r.why));
        QCOMPARE(snapshot(folder), inside);
        QCOMPARE(snapshot(outside), there);
        QVERIFY(QFileInfo::exists(outside + "/empty"));
    }
    // A set whose record would name such a file is refused before it writes.
    FileSet set(tag, path + "2");
    set.setRecordNames(names);
    set.write(QDir(folder).filePath("a.txt"), "new");
    set.write(QDir(outside).filePath("key.txt"), "new");
    QVERIFY(!set.prepare());
    QCOMPARE(set.failure().step, FileSet::Step::IntentRecord);
    QVERIFY2(set.failure().what.contains(QStringLiteral("none of the program's")),
             qPrintable(set.failure().what));
    QCOMPARE(snapshot(folder), inside);
    QCOMPARE(snapshot(outside), there);
}

// The lock names the process that holds it, and is free as soon as that
// process is killed, without any file to clear.
void TestFileSet::lockHeldAndReleasedByAKill() {
    QTemporaryDir dir;
    const QString lockFile = QDir(dir.path()).filePath(".lock");
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        fileio::FolderLock lock;
        qint64 holder = 0;
        const char done = lock.take(dir.path(), lockFile, 0, holder) == 0 ? 'y' : 'n';
        static_cast<void>(::write(ready[1], &done, 1));
        ::pause();
        ::_exit(0);
    }
    char done = 0;
    QCOMPARE(::read(ready[0], &done, 1), ssize_t(1));
    QCOMPARE(done, 'y');
    fileio::FolderLock lock;
    qint64 holder = 0;
    QCOMPARE(lock.take(dir.path(), lockFile, 200, holder), EWOULDBLOCK);
    QCOMPARE(holder, qint64(child));
    QVERIFY(!lock.held());
    // A reader waits for the writer too, and is told who holds it.
    holder = 0;
    QCOMPARE(lock.takeShared(dir.path(), lockFile, 200, holder), EWOULDBLOCK);
    QCOMPARE(holder, qint64(child));
    ::kill(child, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Readers share the folder and keep a writer out, making no file.
    fileio::FolderLock reader, second;
    QCOMPARE(reader.takeShared(dir.path(), lockFile, 0, holder), 0);
    QCOMPARE(second.takeShared(dir.path(), lockFile, 0, holder), 0);
    QCOMPARE(lock.take(dir.path(), lockFile, 100, holder), EWOULDBLOCK);
    QCOMPARE(reader.release(), 0);
    QCOMPARE(second.release(), 0);
    QCOMPARE(lock.take(dir.path(), lockFile, 0, holder), 0);
    QVERIFY(lock.held());
    QCOMPARE(lock.release(), 0);
    QVERIFY(!QFileInfo::exists(lockFile));
    ::close(ready[0]);
    ::close(ready[1]);
}

QTEST_GUILESS_MAIN(TestFileSet)
#include "tst_files_fileset.moc"
