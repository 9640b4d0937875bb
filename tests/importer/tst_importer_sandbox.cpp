// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's filter of system calls, tried from inside a real reader
// under the real filter: the importer runs the test build of the reader
// (ReaderProbes.cpp), which makes one call that would reach past it once
// its filter is in place. Each call fails or ends the reader, and nothing
// outside changes: a file and a folder of the user's, the importer (which
// is neither stopped, traced nor limited, and writes its pools as ever),
// the kernel's objects that outlive a process, other processes. Where no
// filter can be put in place the import refuses unless --no-sandbox, and
// a process the reader started there ends with the import.

#include "importer/Limits.h"
#include "ImporterFixtures.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

using namespace vel::importertest;

namespace {

const QString probingImporter = QStringLiteral(VELMORA_PROBE_IMPORT_EXE);

// A file and a folder of the user's beside the import, as the calls would
// change them.
struct Outside {
    QByteArray bytes;
    mode_t mode = 0;
    qint64 modified = 0; // nanoseconds
    QByteArray attributes;
    QStringList entries;
    bool operator==(const Outside&) const = default;
};

Outside lookOutside(const QString& file, const QString& dir) {
    Outside o;
    o.bytes = readFile(file);
    struct stat st {};
    const QByteArray name = QFile::encodeName(file);
    if (::lstat(name.constData(), &st) == 0) {
        o.mode = st.st_mode;
        o.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    char list[256];
    const ssize_t n = ::llistxattr(name.constData(), list, sizeof list);
    if (n > 0)
        o.attributes = QByteArray(list, qsizetype(n));
    o.entries = entries(dir);
    return o;
}

// A socket listening on 127.0.0.1 that no one is meant to reach.
class Listener {
public:
    Listener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_socket >= 0 &&
            ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_socket, 4) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~Listener() {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int port() const { return m_port; }
    bool reached() const {
        const int connection = ::accept(m_socket, nullptr, nullptr);
        if (connection >= 0)
            ::close(connection);
        return connection >= 0;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

// The kernel's objects that outlive a process, of one key: System V shared
// memory, message queues and semaphores, and a key of the user's keyring.
// Whatever is left is removed, at the latest when the test ends, failed
// or not.
class KernelObjects {
public:
    explicit KernelObjects(int key) : m_key(key) {}
    ~KernelObjects() { (void)removeLeft(); }
    KernelObjects(const KernelObjects&) = delete;
    KernelObjects& operator=(const KernelObjects&) = delete;
    int key() const { return m_key; }
    // The name of a process the reader starts.
    QByteArray processName() const { return "velmora-" + QByteArray::number(m_key, 16); }
    // Whether any was left.
    bool removeLeft() const {
        bool left = false;
        if (const int shm = ::shmget(m_key, 0, 0); shm >= 0) {
            ::shmctl(shm, IPC_RMID, nullptr);
            left = true;
        }
        if (const int msg = ::msgget(m_key, 0); msg >= 0) {
            ::msgctl(msg, IPC_RMID, nullptr);
            left = true;
        }
        if (const int sem = ::semget(m_key, 0, 0); sem >= 0) {
            ::semctl(sem, 0, IPC_RMID);
            left = true;
        }
        const std::string name = "velmora-probe-" + std::to_string(m_key);
        const long found = ::syscall(SYS_request_key, "user", name.c_str(), nullptr, 0);
        if (found >= 0) {
            ::syscall(SYS_keyctl, 21 /* KEYCTL_INVALIDATE */, found);
            left = true;
        }
        return left;
    }

private:
    int m_key;
};

// The processes of that name still running (not ended and waiting to be
// reaped). A process killed a moment ago may still be on its way out: it
// is given a few seconds.
QStringList runningNamed(const QByteArray& name) {
    QStringList found;
    QDeadlineTimer patience(5000);
    do {
        found.clear();
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
            const qsizetype close = stat.lastIndexOf(')');
            if (close < 0 || stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1) != name)
                continue;
            if (stat.mid(close + 2, 1) != "Z")
                found.append(pid);
        }
        if (found.isEmpty())
            break;
        QThread::msleep(20);
    } while (!patience.hasExpired());
    return found;
}

// A process in which no filter of system calls can be put in place, as on
// a kernel without seccomp: its own filter answers seccomp() as a kernel
// without it does, and prctl(PR_SET_SECCOMP) as one without filters.
void withoutSeccomp() {
    static sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_seccomp, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prctl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_SECCOMP, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    static sock_fprog program{sizeof code / sizeof code[0], code};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
        ::_exit(125);
}

struct Run {
    bool ended = false; // by itself, with an exit code
    int exitCode = -1;
    QString err;
};

Run runImporter(const QStringList& arguments, const QProcessEnvironment& environment,
                bool filterPossible = true) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!filterPossible)
        process.setChildProcessModifier(withoutSeccomp);
    process.start(probingImporter, arguments);
    Run run;
    // A stopped importer never ends: it is killed at the wait's end.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ended = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

const QString killedMessage =
    QStringLiteral("its reader was ended for a system call its filter forbids (signal 31)");

} // namespace

class TestImporterSandbox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void callsPastTheReaderFail_data();
    void callsPastTheReaderFail();
    void withoutFilterImportRefused_data();
    void withoutFilterImportRefused();
    void processesStartedEndWithTheImport();

private:
    QTemporaryDir m_dir;
    QString m_input;
    QByteArray m_pool; // the pool file an import of the input writes
};

void TestImporterSandbox::initTestCase() {
    QVERIFY(QFileInfo(probingImporter).isExecutable());
    m_input = m_dir.filePath(QStringLiteral("pool.txt"));
    writeFile(m_input, utf8Text(generatedText(u'T', 2, 2, 2)));
    const QString out = m_dir.filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(out));
    const Run plain =
        runImporter({QStringLiteral("-o"), out, m_input}, QProcessEnvironment::systemEnvironment());
    QVERIFY2(plain.ended && plain.exitCode == ExitWritten, qPrintable(plain.err));
    m_pool = readFile(QDir(out).filePath(QStringLiteral("POOLS/TECH.TST")));
    QVERIFY(!m_pool.isEmpty());
}

void TestImporterSandbox::callsPastTheReaderFail_data() {
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("outcome"); // "killed", or the failure the call gets
    const QString killed = QStringLiteral("killed");
    const QString eperm = QStringLiteral("refused (EPERM)");
    const QString eacces = QStringLiteral("refused (EACCES)");
    // Other processes, the importer first.
    for (const char* probe :
         {"io_uring_setup", "ptrace of the importer", "process_vm_readv of the importer",
          "pidfd_open and pidfd_getfd of the importer", "kill(-1)", "kill of the importer",
          "SIGSTOP to the importer", "tgkill of the importer", "tkill of the importer",
          "fork and setsid", "fork", "setpgid", "prlimit of the importer", "execve", "shmget",
          "msgget", "semget", "add_key", "the 32-bit entry"})
        QTest::newRow(probe) << QString::fromLatin1(probe) << killed;
    // Files by their paths, the network, the reader's own process.
    for (const char* probe :
         {"utime", "utimes", "utimensat", "setxattr", "fchmodat", "fchmodat2", "truncate", "unlink",
          "rename", "mkdir", "symlink", "link", "socket and connect", "write to another descriptor",
          "prctl(PR_SET_PDEATHSIG, 0)", "unshare", "mmap of executable memory",
          "mprotect to executable"})
        QTest::newRow(probe) << QString::fromLatin1(probe) << eperm;
    QTest::newRow("openat of a file to write")
        << QStringLiteral("openat of a file to write") << eacces;
    QTest::newRow("openat of a new file") << QStringLiteral("openat of a new file") << eacces;
    // Threads are made by clone, which the C library falls back to.
    QTest::newRow("clone3") << QStringLiteral("clone3") << QStringLiteral("refused (ENOSYS)");
}

void TestImporterSandbox::callsPastTheReaderFail() {
    QFETCH(QString, probe);
    QFETCH(QString, outcome);
    if (sanitizerBuild && probe == QLatin1String("write to another descriptor"))
        QSKIP("the sanitizer's run time writes to a pipe of its own: its builds let every "
              "descriptor be written");
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    const QString file = QDir(outside).filePath(QStringLiteral("thesis.txt"));
    writeFile(file, "the learner's own words\n");
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const utimbuf long_ago{1000000000, 1000000000};
    QCOMPARE(::utime(QFile::encodeName(file).constData(), &long_ago), 0);
    const QString out = dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(out));
    const Listener listener;
    QVERIFY(listener.port() > 0);
    static int row = 0;
    const KernelObjects objects(int(::getpid()) * 64 + ++row);
    QVERIFY(!objects.removeLeft());
    const Outside before = lookOutside(file, outside);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_READER_PROBE"), probe);
    environment.insert(QStringLiteral("VELMORA_PROBE_FILE"), file);
    environment.insert(QStringLiteral("VELMORA_PROBE_DIR"), outside);
    environment.insert(QStringLiteral("VELMORA_PROBE_PORT"), QString::number(listener.port()));
    environment.insert(QStringLiteral("VELMORA_PROBE_KEY"), QString::number(objects.key()));
    const Run run = runImporter({QStringLiteral("-o"), out, m_input}, environment);

    // The importer ended by itself, neither killed, stopped nor traced.
    QVERIFY2(run.ended, "the importer did not end by itself");
    if (outcome == QLatin1String("killed")) {
        QCOMPARE(run.exitCode, int(ExitFailed));
        QVERIFY2(run.err.contains(killedMessage), qPrintable(run.err));
        QCOMPARE(entries(out), QStringList());
    } else {
        QVERIFY2(run.exitCode == ExitWritten, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("warning: probe %1: %2").arg(probe, outcome)),
                 qPrintable(run.err));
        // Its limits and memory as they were: the pool is written whole.
        QCOMPARE(readFile(QDir(out).filePath(QStringLiteral("POOLS/TECH.TST"))), m_pool);
    }
    QCOMPARE(lookOutside(file, outside), before);
    QVERIFY(!listener.reached());
    QVERIFY(!objects.removeLeft());
    QCOMPARE(runningNamed(objects.processName()), QStringList());
}

void TestImporterSandbox::withoutFilterImportRefused_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("an input") << QStringList() << int(ExitFailed)
                              << QStringLiteral("pool.txt is not read: its reader cannot shut "
                                                "itself off from the system (");
    QTest::newRow("a picture given")
        << QStringList{QStringLiteral("--figure"), QStringLiteral("T-1.png")} << int(ExitFailed)
        << QStringLiteral("T-1.png is not read: its reader cannot shut itself off from the "
                          "system (");
    QTest::newRow("--no-sandbox") << QStringList{QStringLiteral("--no-sandbox")} << int(ExitWritten)
                                  << QString();
}

void TestImporterSandbox::withoutFilterImportRefused() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(out));
    for (QString& option : options) {
        if (option.endsWith(QLatin1String(".png"))) {
            option = dir.filePath(option);
            writeFile(option, pictureBytes(64, 32));
        }
    }
    const Run run = runImporter(options + QStringList{QStringLiteral("-o"), out, m_input},
                                QProcessEnvironment::systemEnvironment(), false);
    QVERIFY(run.ended);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    if (exitCode == ExitFailed) {
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("--no-sandbox")), qPrintable(run.err));
        QCOMPARE(entries(out), QStringList());
    } else {
        QCOMPARE(readFile(QDir(out).filePath(QStringLiteral("POOLS/TECH.TST"))), m_pool);
    }
}

void TestImporterSandbox::processesStartedEndWithTheImport() {
    // Without a filter (--no-sandbox where none can be had) a reader may
    // start a process, which holds its pipe open: the importer ends the
    // reader's whole process group as the reader ends, takes its reading
    // and leaves nothing running.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(out));
    const KernelObjects objects(int(::getpid()) * 64);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_READER_PROBE"), QStringLiteral("fork"));
    environment.insert(QStringLiteral("VELMORA_PROBE_KEY"), QString::number(objects.key()));
    const Run run = runImporter(
        {QStringLiteral("--no-sandbox"), QStringLiteral("-o"), out, m_input}, environment, false);
    QVERIFY(run.ended);
    QVERIFY2(run.exitCode == ExitWritten, qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("warning: probe fork: made")), qPrintable(run.err));
    QCOMPARE(runningNamed(objects.processName()), QStringList());
}

QTEST_GUILESS_MAIN(TestImporterSandbox)
#include "tst_importer_sandbox.moc"
