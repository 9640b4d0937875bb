// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/Sandbox.h"

#include "importer/Limits.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace vel::importer {
namespace {

// What a call not on the list gets: EPERM, as for any call the process may
// not make, and EACCES for the calls that open or make a file, as for a
// file the user may not read. A library that tries one (a font cache, a
// data file, a socket to a service) goes on without it.
const uint32_t refused = SCMP_ACT_ERRNO(EPERM);
const uint32_t refusedFile = SCMP_ACT_ERRNO(EACCES);
// What a call made only to reach past the reader gets: the process ends at
// once (SIGSYS), and the import refuses the document. None of the reader's
// libraries makes one of these while it reads.
const uint32_t killed = SCMP_ACT_KILL_PROCESS;

// A new thread of this process: what the C library's pthread_create
// passes to clone, with none of the flags that would make it another
// process, put it elsewhere or let a tracer follow it.
constexpr uint64_t threadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD;
constexpr uint64_t threadFlagsChecked = threadFlags | CLONE_PIDFD | CLONE_PTRACE | CLONE_VFORK |
                                        CLONE_PARENT | CLONE_NEWNS | CLONE_UNTRACED |
                                        CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC |
                                        CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;

class Filter {
public:
    Filter() : m_filter(seccomp_init(refused)) {}
    ~Filter() {
        if (m_filter)
            seccomp_release(m_filter);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    bool made() const { return m_filter != nullptr; }
    int result() const { return m_result; }
    scmp_filter_ctx context() const { return m_filter; }

    void attribute(scmp_filter_attr attribute, uint32_t value) {
        if (m_result == 0)
            m_result = seccomp_attr_set(m_filter, attribute, value);
    }
    // The call, with every comparison of its arguments holding.
    void rule(uint32_t action, int call, std::initializer_list<scmp_arg_cmp> arguments = {}) {
        if (m_result == 0)
            m_result = seccomp_rule_add_array(m_filter, action, call, unsigned(arguments.size()),
                                              arguments.begin());
    }
    void rules(uint32_t action, std::initializer_list<int> calls) {
        for (int call : calls)
            rule(action, call);
    }

private:
    scmp_filter_ctx m_filter;
    int m_result = 0;
};

scmp_arg_cmp argument(unsigned index, scmp_compare op, uint64_t value, uint64_t second = 0) {
    return scmp_arg_cmp{index, op, value, second};
}

// The calls the reader makes once its input is read, found by tracing it
// on every document the project holds or makes (the published pools, the
// fuzz corpora, the documents made to hurt it), each with the arguments
// it needs.
void allowReading(Filter& f, pid_t self) {
    const uint32_t allow = SCMP_ACT_ALLOW;
    // Memory: new mappings and changed ones never executable, so that no
    // code but what was loaded before runs (a compiler of regular
    // expressions to machine code finds no room and matches without).
    const scmp_arg_cmp notExecutable = argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0);
    f.rule(allow, SCMP_SYS(mmap), {notExecutable});
    f.rule(allow, SCMP_SYS(mprotect), {notExecutable});
    f.rules(allow, {SCMP_SYS(munmap), SCMP_SYS(brk), SCMP_SYS(madvise), SCMP_SYS(mremap)});
    // Its own threads: clone with the thread flags only, and clone3, whose
    // flags lie in memory a filter cannot read, answered as on a kernel
    // without it, so that the C library falls back to clone.
    f.rule(allow, SCMP_SYS(clone),
           {argument(0, SCMP_CMP_MASKED_EQ, threadFlagsChecked, threadFlags)});
    f.rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    f.rules(allow, {SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq),
                    SCMP_SYS(sched_yield), SCMP_SYS(gettid), SCMP_SYS(getpid)});
    // The wake-up counter (eventfd) of the event loop Qt gives each thread
    // it starts, which GLib, under Qt's, cannot go without. Nothing is read:
    // the input's files were read whole before the filter.
    f.rule(allow, SCMP_SYS(eventfd2));
    // Writing: its reading to the pipe on the standard output, and the
    // standard error (the null device, or the importer's own in the
    // sanitizer builds).
    for (int call : {SCMP_SYS(write), SCMP_SYS(writev)}) {
        f.rule(allow, call, {argument(0, SCMP_CMP_EQ, STDOUT_FILENO)});
        f.rule(allow, call, {argument(0, SCMP_CMP_EQ, STDERR_FILENO)});
    }
    // Time.
    f.rules(allow, {SCMP_SYS(clock_gettime), SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep),
                    SCMP_SYS(gettimeofday), SCMP_SYS(restart_syscall)});
    // Signals of its own: its handlers and mask, and raise() and abort(),
    // which signal one of this process's own threads.
    f.rules(allow, {SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction)});
    f.rule(allow, SCMP_SYS(tgkill), {argument(0, SCMP_CMP_EQ, uint64_t(self))});
    f.rule(allow, SCMP_SYS(getrandom));
    // prctl to name a thread (Qt names its threads), and nothing else.
    f.rule(allow, SCMP_SYS(prctl), {argument(0, SCMP_CMP_EQ, PR_SET_NAME)});
    f.rules(allow, {SCMP_SYS(exit), SCMP_SYS(exit_group)});
}

// Builds with AddressSanitizer and UndefinedBehaviorSanitizer: their
// run-time makes a few more calls of its own. It tells whether memory can
// be read by writing it to a pipe of its own (the check of an object's
// dynamic type does so), keeps an alternate signal stack for each thread,
// and asks each new thread's processors (pthread_getattr_np, by the
// thread's id).
void allowSanitizer(Filter& f) {
    const uint32_t allow = SCMP_ACT_ALLOW;
    f.rules(allow, {SCMP_SYS(pipe2), SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(close),
                    SCMP_SYS(sigaltstack), SCMP_SYS(sched_getaffinity)});
}

// The calls that reach past the reader: other processes (tracing them,
// their memory and descriptors, signals to them, their limits), new
// processes and programs, a session or group of its own, and the kernel's
// objects that outlive a process (keys, System V IPC) or act for it
// elsewhere (io_uring, which opens, writes and connects on the process's
// behalf without the calls this filter sees).
void killEscapes(Filter& f, pid_t self) {
    f.rules(killed, {SCMP_SYS(ptrace),
                     SCMP_SYS(process_vm_readv),
                     SCMP_SYS(process_vm_writev),
                     SCMP_SYS(pidfd_open),
                     SCMP_SYS(pidfd_getfd),
                     SCMP_SYS(pidfd_send_signal),
                     SCMP_SYS(io_uring_setup),
                     SCMP_SYS(io_uring_enter),
                     SCMP_SYS(io_uring_register),
                     SCMP_SYS(fork),
                     SCMP_SYS(vfork),
                     SCMP_SYS(execve),
                     SCMP_SYS(execveat),
                     SCMP_SYS(setsid),
                     SCMP_SYS(setpgid),
                     SCMP_SYS(tkill),
                     SCMP_SYS(add_key),
                     SCMP_SYS(request_key),
                     SCMP_SYS(keyctl),
                     SCMP_SYS(shmget),
                     SCMP_SYS(shmat),
                     SCMP_SYS(shmctl),
                     SCMP_SYS(msgget),
                     SCMP_SYS(msgsnd),
                     SCMP_SYS(msgrcv),
                     SCMP_SYS(msgctl),
                     SCMP_SYS(semget),
                     SCMP_SYS(semop),
                     SCMP_SYS(semtimedop),
                     SCMP_SYS(semctl),
                     SCMP_SYS(kcmp)});
    // A new process by clone: without CLONE_THREAD it is one.
    f.rule(killed, SCMP_SYS(clone), {argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)});
    // A signal to any process but itself (kill(-1), its parent, a group).
    const scmp_arg_cmp other = argument(0, SCMP_CMP_NE, uint64_t(self));
    for (int call :
         {SCMP_SYS(kill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo), SCMP_SYS(rt_tgsigqueueinfo)})
        f.rule(killed, call, {other});
    // The limits of another process (prlimit64 of itself is pid 0).
    f.rule(killed, SCMP_SYS(prlimit64), {argument(0, SCMP_CMP_NE, 0)});
}

} // namespace

// An allow list (seccomp, through libseccomp): the calls the reader's
// parsing makes, each with the arguments it needs; every other call fails
// (EPERM, or EACCES for opening a file), and the calls that reach past the
// process end it. The list and the reasons are in DESIGN.md.
bool enterSandbox(QString& why) {
    // Ending the whole process at once needs a kernel of 2017 or later.
    if (seccomp_api_get() < 3) {
        why = QStringLiteral("the kernel offers no filter of system calls that ends a process");
        return false;
    }
    Filter f;
    if (!f.made()) {
        why = QStringLiteral("seccomp cannot be set up");
        return false;
    }
    const pid_t self = ::getpid();
    // Every thread of the process, those made before too (Qt's workers); a
    // call of another architecture's table (the 32-bit entry) ends it.
    f.attribute(SCMP_FLTATR_CTL_TSYNC, 1);
    f.attribute(SCMP_FLTATR_ACT_BADARCH, killed);
    allowReading(f, self);
    if (sanitizerBuild)
        allowSanitizer(f);
    killEscapes(f, self);
    f.rules(refusedFile, {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(creat),
                          SCMP_SYS(open_by_handle_at)});
    int result = f.result();
    if (result == 0)
        result = seccomp_load(f.context());
    if (result != 0) {
        why = QStringLiteral("seccomp refused the filter (%1)")
                  .arg(QString::fromLocal8Bit(std::strerror(-result)));
        return false;
    }
    return true;
}

} // namespace vel::importer
