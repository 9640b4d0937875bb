// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/ReaderChild.h"

#include "format/PoolCatalog.h"
#include "importer/Deadline.h"
#include "importer/Limits.h"
#include "importer/ReaderProtocol.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vel::importer {
namespace {

// Sanitizer builds reserve terabytes of address space for their shadow
// memory: an address space limit would stop them at their start. There the
// reader's resident memory is watched instead, at each look at the pipe,
// and the process killed past the bound.
constexpr bool watchResidentMemory = sanitizerBuild;

// How often the pipe, the clock and the memory are looked at.
constexpr int pollMilliseconds = 20;

// The size asked for the pipe (the system's default bound of
// /proc/sys/fs/pipe-max-size), and the most taken from it at once.
constexpr int pipeBytes = 1024 * 1024;
constexpr qsizetype readBytes = 1024 * 1024;

// Guards the two overrides below, which tests may change while another thread starts a reader.
// peakMemory is atomic and is read and raised without it.
std::mutex settingsMutex;
std::optional<ReaderLimits> limitsOverride;
QString programOverride;
std::atomic<qint64> peakMemory{0};

// Gives a copy made under the lock, so a run keeps one set of limits from start to end even if an
// override comes or goes meanwhile.
ReaderLimits currentLimits() {
    const std::lock_guard lock(settingsMutex);
    return limitsOverride ? *limitsOverride : defaultReaderLimits();
}

// The shift divides by 1048576 and rounds down: 1073741824 bytes read as "1024 MB", 1500000 as "1
// MB".
QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(bytes >> 20);
}

// The peak address space and the resident memory of a process, in bytes,
// from /proc/<pid>/status; 0 where it cannot be read.
struct Memory {
    // The kernel keeps this peak itself, while resident is only the value at the moment of
    // reading; the caller takes the maximum over its samples.
    qint64 peakVirtual = 0;
    qint64 resident = 0;
};
Memory memoryOf(pid_t pid) {
    Memory m;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmPeak:   123456 kB" loses its key and outer blanks, and its first word,
        // 123456, times 1024 gives 126418944 bytes. A word that is no number gives 0.
        auto value = [&](const char* key) {
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLongLong() *
                   1024;
        };
        if (line.startsWith("VmPeak:"))
            m.peakVirtual = value("VmPeak:");
        else if (line.startsWith("VmRSS:"))
            m.resident = value("VmRSS:");
    }
    return m;
}

// The outcome of one reader process.
struct Run {
    QByteArray output;
    QString refusal; // why its output is not taken, empty when it is
};

// Raises the shared peak without a lock. When another thread gets in between, the failed exchange
// loads its value into seen: with bytes 200 and a peak just raised to 300, the loop stops and 300
// stays.
void noteMemory(qint64 bytes) {
    qint64 seen = peakMemory.load();
    while (bytes > seen && !peakMemory.compare_exchange_weak(seen, bytes)) {
    }
}

QString signalName(int signal) {
    // Gives null for a number the C library has no description of.
    const char* name = sigdescr_np(signal);
    return name ? QString::fromLocal8Bit(name) : QStringLiteral("signal %1").arg(signal);
}

// The importer cannot be traced, nor its memory read through /proc, by
// another process of the user's while a reader runs: a reader gone wrong
// is one. Counted, for readers run on several threads at once; the
// importer is dumpable again once the last has ended.
std::mutex dumpableMutex;
int readersRunning = 0;
int dumpableBefore = 0;

class NotDumpable {
public:
    NotDumpable() {
        const std::lock_guard lock(dumpableMutex);
        if (readersRunning++ == 0) {
            dumpableBefore = ::prctl(PR_GET_DUMPABLE);
            ::prctl(PR_SET_DUMPABLE, 0);
        }
    }
    ~NotDumpable() {
        const std::lock_guard lock(dumpableMutex);
        if (--readersRunning == 0 && dumpableBefore == 1)
            ::prctl(PR_SET_DUMPABLE, 1);
    }
    NotDumpable(const NotDumpable&) = delete;
    NotDumpable& operator=(const NotDumpable&) = delete;
};

// Whether the process has ended, leaving it to be reaped (and so its
// process id and group held).
bool hasEnded(pid_t child) {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
}

// The reader and every process it may have started: they share its
// process group, which stays its own while it is not reaped.
void killGroup(pid_t child) {
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
}

Run runReader(const QStringList& arguments) {
    Run run;
    const ReaderLimits limits = currentLimits();
    const QString program = readerProgram();
    if (!QFileInfo(program).isExecutable()) {
        run.refusal = QStringLiteral("its reader %1 is not there beside the importer")
                          .arg(QDir::toNativeSeparators(program));
        return run;
    }
    // Everything the new process needs is made before it is started: it
    // shares the importer's memory until the program runs (vfork, as
    // posix_spawn does, where fork would copy the page tables of a large
    // importer), and makes only system calls that change nothing of it.
    std::vector<std::string> args{QFile::encodeName(program).toStdString()};
    for (const QString& a : arguments)
        args.push_back(QFile::encodeName(a).toStdString());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The reader's environment is the importer's, with the C library told
    // to keep more freed blocks of each size at hand for each thread:
    // Poppler's layout allocates and frees a small block for every
    // character and word, and with the default of 7 a block the reader
    // takes back goes through the shared lists and their lock; with 2000,
    // a published pool is read in a tenth less processor time and about
    // 1 MB more memory. A learner's own setting of GLIBC_TUNABLES stays
    // as it is.
    std::vector<char*> envp;
    static char readerTunables[] = "GLIBC_TUNABLES=glibc.malloc.tcache_count=2000";
    bool tunablesGiven = false;
    for (char** e = environ; *e; ++e) {
        tunablesGiven = tunablesGiven || std::strncmp(*e, "GLIBC_TUNABLES=", 15) == 0;
        envp.push_back(*e);
    }
    if (!tunablesGiven)
        envp.push_back(readerTunables);
    envp.push_back(nullptr);
    // The pipe and the new process's standard descriptors are no files of
    // the learner's or the program's: they are made and closed by the calls
    // themselves, not through the file layer, whose fault injector takes a
    // lock that nothing may take between vfork and execv.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        run.refusal = QStringLiteral("no pipe to its reader can be made (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return run;
    }
    const NotDumpable notDumpable;
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const rlimit core{0, 0};
    const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds + 1)};
    const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
    const pid_t parent = ::getpid();
    const Deadline deadline = Deadline::seconds(limits.seconds);
    // No handler of the importer's may run in the new process while it
    // shares the importer's memory: every signal is held back around the
    // start, and in the new process the handlers are put back to their
    // defaults before the importer's mask is.
    sigset_t all;
    sigset_t mask;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &mask);
    const pid_t child = ::vfork();
    if (child == 0) {
        for (int s = 1; s < NSIG; ++s) {
            struct sigaction action {};
            if (::sigaction(s, nullptr, &action) == 0 && action.sa_handler != SIG_DFL &&
                action.sa_handler != SIG_IGN) {
                action.sa_handler = SIG_DFL;
                action.sa_flags = 0;
                ::sigemptyset(&action.sa_mask);
                ::sigaction(s, &action, nullptr);
            }
        }
        ::sigprocmask(SIG_SETMASK, &mask, nullptr);
        ::dup2(pipe[1], 1);
        // What a library says on hostile bytes is no message of the
        // importer's; a sanitizer's report is, in the builds that have one.
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            if (!watchResidentMemory)
                ::dup2(devNull, 2);
        }
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        ::setrlimit(RLIMIT_CORE, &core);
        ::setrlimit(RLIMIT_CPU, &cpu);
        if (!watchResidentMemory)
            ::setrlimit(RLIMIT_AS, &memory);
        // A process group of its own, which the importer ends as a whole.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::close(pipe[1]);
    if (devNull >= 0)
        ::close(devNull);
    if (child < 0) {
        ::close(pipe[0]);
        run.refusal = QStringLiteral("its reader cannot be started (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return run;
    }
    // A reading of the Technician pool with its figures is about 2 MB: a
    // pipe as large as the system allows takes it in a few reads, where the
    // default of 64 KB stops the reader at each.
    (void)::fcntl(pipe[0], F_SETPIPE_SZ, pipeBytes);
    // The end of the process wakes the importer's wait as its output does
    // (where the kernel has pidfds; elsewhere the wait looks at each tick).
    const int pidfd = int(::syscall(SYS_pidfd_open, child, 0));

    // The wait is the importer's own, with its own clock: nothing the
    // reader does can stop it, and at the limit the whole group is killed.
    enum class Kill { None, Time, Memory, Output } killed = Kill::None;
    qint64 peakVirtual = 0;
    qint64 peakResident = 0;
    bool open = true;
    bool ended = false;
    for (;;) {
        if (deadline.passed()) {
            killed = Kill::Time;
            break;
        }
        if (!ended) {
            const Memory now = memoryOf(child);
            peakVirtual = std::max(peakVirtual, now.peakVirtual);
            peakResident = std::max(peakResident, now.resident);
            if (watchResidentMemory && now.resident > limits.memoryBytes) {
                killed = Kill::Memory;
                break;
            }
        }
        if (ended && !open)
            break;
        pollfd fds[2];
        nfds_t count = 0;
        if (open)
            fds[count++] = {pipe[0], POLLIN, 0};
        if (!ended && pidfd >= 0)
            fds[count++] = {pidfd, POLLIN, 0};
        const int ready = ::poll(fds, count, pollMilliseconds);
        if (!ended && hasEnded(child)) {
            // Anything it started goes with it, so that no other process
            // holds the pipe open.
            ended = true;
            killGroup(child);
        }
        if (ready <= 0 || !open || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        // Read straight into the output, one byte past the bound at most.
        const qsizetype had = run.output.size();
        const qsizetype room = qsizetype(std::min<qint64>(readBytes, limits.resultBytes + 1 - had));
        if (run.output.capacity() < had + room)
            run.output.reserve(std::max(had + room, 2 * run.output.capacity()));
        run.output.resize(had + room);
        const ssize_t n = ::read(pipe[0], run.output.data() + had, size_t(room));
        run.output.resize(had + std::max<qsizetype>(n, 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            open = false;
            continue;
        }
        if (run.output.size() > limits.resultBytes) {
            killed = Kill::Output;
            break;
        }
    }
    // The group is killed before its leader is reaped: until then no other
    // group can have its number.
    killGroup(child);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    noteMemory(std::max(peakResident, qint64(usage.ru_maxrss) * 1024));
    ::close(pipe[0]);
    if (pidfd >= 0)
        ::close(pidfd);
    switch (killed) {
    case Kill::Time:
        run.refusal = QStringLiteral("reading it took longer than %1 s").arg(limits.seconds);
        break;
    case Kill::Memory:
        run.refusal =
            QStringLiteral("reading it needed more than %1").arg(megabytes(limits.memoryBytes));
        break;
    case Kill::Output:
        run.refusal =
            QStringLiteral("its reading gives more than %1").arg(megabytes(limits.resultBytes));
        break;
    case Kill::None:
        break;
    }
    if (killed != Kill::None) {
        run.output.clear();
        return run;
    }
    const bool nearLimit = peakVirtual > limits.memoryBytes - (limits.memoryBytes >> 4);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return run;
    if (WIFEXITED(status) && WEXITSTATUS(status) == readerOutOfMemoryExit)
        run.refusal =
            QStringLiteral("reading it needed more than %1").arg(megabytes(limits.memoryBytes));
    else if (WIFEXITED(status) && WEXITSTATUS(status) == readerNoFilterExit)
        run.refusal =
            QStringLiteral("its reader cannot shut itself off from the system (%1); "
                           "velmora-import --no-sandbox reads it all the same, at the risk "
                           "its --help describes")
                .arg(QString::fromUtf8(run.output.left(maxNoFilterReason)));
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS)
        run.refusal = QStringLiteral("its reader was ended for a system call its filter forbids "
                                     "(signal %1): the document may be made to take the reader "
                                     "over")
                          .arg(SIGSYS);
    else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        run.refusal = QStringLiteral("reading it took more than %1 s of processor time")
                          .arg(limits.cpuSeconds);
    else if (nearLimit && !watchResidentMemory)
        run.refusal =
            QStringLiteral("reading it needed more than %1").arg(megabytes(limits.memoryBytes));
    else if (WIFSIGNALED(status))
        run.refusal = QStringLiteral("its reader ended with signal %1 (%2)")
                          .arg(WTERMSIG(status))
                          .arg(signalName(WTERMSIG(status)));
    else
        run.refusal = QStringLiteral("its reader ended with exit code %1").arg(WEXITSTATUS(status));
    run.output.clear();
    return run;
}

QString refusedMessage(const QString& path, const QString& why) {
    return QStringLiteral("%1 is not read: %2").arg(path, why);
}

} // namespace

ReaderLimits defaultReaderLimits() {
    ReaderLimits limits;
    // Doubled where resident memory is watched. The times grow by slowBuildFactor, while the
    // result size stays the same in every build.
    limits.memoryBytes = maxReaderMemory * (watchResidentMemory ? 2 : 1);
    limits.seconds = maxReaderSeconds * slowBuildFactor;
    limits.cpuSeconds = maxReaderCpuSeconds * slowBuildFactor;
    limits.resultBytes = maxReaderResultSize;
    return limits;
}

// Keeps what was in force before, so nested overrides work when they end in reverse order; the
// outermost brings back the defaults.
ReaderLimitsOverride::ReaderLimitsOverride(const ReaderLimits& limits) {
    const std::lock_guard lock(settingsMutex);
    m_previous = limitsOverride;
    limitsOverride = limits;
}

ReaderLimitsOverride::~ReaderLimitsOverride() {
    const std::lock_guard lock(settingsMutex);
    limitsOverride = m_previous;
}

QString readerProgram() {
    {
        const std::lock_guard lock(settingsMutex);
        if (!programOverride.isEmpty())
            return programOverride;
    }
    // Follows the link to the running executable, so the result depends neither on the working
    // directory nor on how the importer was called.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(self).dir().filePath(QStringLiteral("velmora-import-reader"));
}

// An empty name counts as no override, since readerProgram tests for emptiness.
ReaderProgramOverride::ReaderProgramOverride(const QString& program) {
    const std::lock_guard lock(settingsMutex);
    m_previous = programOverride;
    programOverride = program;
}

ReaderProgramOverride::~ReaderProgramOverride() {
    const std::lock_guard lock(settingsMutex);
    programOverride = m_previous;
}

InputRead readInputApart(const QString& path, const QString& letters, Unfiltered unfiltered,
                         SourcePngs sourcePngs) {
    QStringList arguments{sourcePngs == SourcePngs::Made ? QStringLiteral("--input")
                                                         : QStringLiteral("--check-input"),
                          path};
    if (!letters.isEmpty())
        arguments.append(letters);
    if (unfiltered == Unfiltered::Read)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    const Run run = runReader(arguments);
    InputRead read;
    if (!run.refusal.isEmpty()) {
        read.error = refusedMessage(path, run.refusal);
        return read;
    }
    // One pool from a file; one of each licence class from a folder.
    const qsizetype poolsAtMost = QFileInfo(path).isDir() ? qsizetype(poolEntries.size()) : 1;
    QString why;
    if (!decodeInputRead(run.output, read, why, poolsAtMost)) {
        read = InputRead();
        read.error = refusedMessage(
            path, QStringLiteral("its reader gave back what is no reading (%1)").arg(why));
    }
    return read;
}

FittedPicture readPictureApart(const QString& path, QString& error, Unfiltered unfiltered) {
    QStringList arguments{QStringLiteral("--picture"), path};
    if (unfiltered == Unfiltered::Read)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    const Run run = runReader(arguments);
    if (!run.refusal.isEmpty()) {
        error = refusedMessage(path, run.refusal);
        return {};
    }
    FittedPicture picture;
    QString why;
    if (!decodePictureRead(run.output, picture, error, why)) {
        error = refusedMessage(
            path, QStringLiteral("its reader gave back what is no reading (%1)").arg(why));
        return {};
    }
    return picture;
}

// Covers all runs since the importer started and is 0 before the first; it never goes down.
qint64 readerPeakMemory() {
    return peakMemory.load();
}

} // namespace vel::importer
