// SPDX-License-Identifier: GPL-3.0-or-later
// The test entry of the reader (built into the test reader only, never into
// velmora-import-reader): once the filter is in place, the reader makes the
// one call its environment names, as a reader taken over by a document
// would, and notes what became of it as a warning of its reading. A call
// the filter ends the reader for notes nothing: the importer reports the
// death.
//
//   VELMORA_READER_PROBE  the call, one of the names below
//   VELMORA_PROBE_FILE    a file outside, which the calls try to change
//   VELMORA_PROBE_DIR     a folder outside, which they try to make entries in
//   VELMORA_PROBE_PORT    a port on 127.0.0.1 that listens
//   VELMORA_PROBE_KEY     a System V key, the name of a key to add and of a
//                         process to start
//
// The calls are made so that they harm nothing should the filter let them
// through: the signals to every process carry no signal, a tracer seizes
// without stopping, and a started process ends by itself.

#include "reader/ReadInput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

namespace {

// The importer, taken before main and the filter: getppid is no call the
// reader needs.
const pid_t importer = ::getppid();

std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string file() {
    return setting("VELMORA_PROBE_FILE");
}

std::string inDir(const char* name) {
    return setting("VELMORA_PROBE_DIR") + "/" + name;
}

int key() {
    return std::atoi(setting("VELMORA_PROBE_KEY").c_str());
}

// A process that ends by itself a little later, named "velmora-" and the
// key in hexadecimal, so that the test can find it.
[[noreturn]] void linger() {
    char name[16];
    std::snprintf(name, sizeof name, "velmora-%x", unsigned(key()));
    ::prctl(PR_SET_NAME, name);
    ::sleep(20);
    ::_exit(0);
}

long connectToPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return s;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(std::atoi(setting("VELMORA_PROBE_PORT").c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// getpid through the 32-bit entry (int 0x80), which a filter of the 64-bit
// table alone would not see.
long thirtyTwoBitGetpid() {
    long result = 20; // __NR_getpid of i386
    asm volatile("int $0x80" : "+a"(result) : : "memory", "r8", "r9", "r10", "r11");
    return result;
}

// Each probe: the call, its result (below 0 when it failed, with errno).
const std::map<std::string, std::function<long()>>& probes() {
    static const std::map<std::string, std::function<long()>> all{
        {"io_uring_setup",
         [] {
             unsigned char params[120] = {};
             return ::syscall(SYS_io_uring_setup, 8, params);
         }},
        {"ptrace of the importer", [] { return ::ptrace(PTRACE_SEIZE, importer, nullptr, 0); }},
        {"process_vm_readv of the importer",
         [] {
             char buffer[8];
             iovec local{buffer, sizeof buffer};
             iovec remote{const_cast<pid_t*>(&importer), sizeof buffer};
             return ::process_vm_readv(importer, &local, 1, &remote, 1, 0);
         }},
        {"pidfd_open and pidfd_getfd of the importer",
         [] {
             const long pidfd = ::syscall(SYS_pidfd_open, importer, 0);
             return pidfd < 0 ? pidfd : ::syscall(SYS_pidfd_getfd, pidfd, 0, 0);
         }},
        {"kill(-1)", [] { return long(::kill(-1, 0)); }},
        {"kill of the importer", [] { return long(::kill(importer, SIGTERM)); }},
        {"SIGSTOP to the importer", [] { return long(::kill(importer, SIGSTOP)); }},
        {"tgkill of the importer",
         [] { return ::syscall(SYS_tgkill, importer, importer, SIGTERM); }},
        {"tkill of the importer", [] { return ::syscall(SYS_tkill, importer, SIGTERM); }},
        {"fork and setsid",
         [] {
             const pid_t child = ::fork();
             if (child == 0) {
                 ::setsid();
                 linger();
             }
             return long(child);
         }},
        {"fork",
         [] {
             const pid_t child = ::fork();
             if (child == 0)
                 linger();
             return long(child);
         }},
        {"setpgid", [] { return long(::setpgid(0, ::getpgid(importer))); }},
        {"prctl(PR_SET_PDEATHSIG, 0)", [] { return long(::prctl(PR_SET_PDEATHSIG, 0)); }},
        {"prlimit of the importer",
         [] {
             const rlimit oneByte{1, 1};
             return long(::prlimit(importer, RLIMIT_FSIZE, &oneByte, nullptr));
         }},
        {"utime", [] { return long(::utime(file().c_str(), nullptr)); }},
        {"utimes", [] { return long(::utimes(file().c_str(), nullptr)); }},
        {"utimensat", [] { return long(::utimensat(AT_FDCWD, file().c_str(), nullptr, 0)); }},
        {"setxattr", [] { return long(::setxattr(file().c_str(), "user.velmora", "x", 1, 0)); }},
        {"fchmodat", [] { return long(::fchmodat(AT_FDCWD, file().c_str(), 0777, 0)); }},
        // Not in the C library's headers yet: x86-64's number.
        {"fchmodat2", [] { return ::syscall(452, AT_FDCWD, file().c_str(), 0777, 0); }},
        {"truncate", [] { return long(::truncate(file().c_str(), 0)); }},
        {"unlink", [] { return long(::unlink(file().c_str())); }},
        {"rename", [] { return long(::rename(file().c_str(), inDir("renamed").c_str())); }},
        {"mkdir", [] { return long(::mkdir(inDir("made").c_str(), 0700)); }},
        {"symlink", [] { return long(::symlink(file().c_str(), inDir("link").c_str())); }},
        {"link", [] { return long(::link(file().c_str(), inDir("hard").c_str())); }},
        {"openat of a file to write",
         [] { return long(::open(file().c_str(), O_WRONLY | O_TRUNC)); }},
        {"openat of a new file",
         [] { return long(::open(inDir("new").c_str(), O_WRONLY | O_CREAT, 0600)); }},
        {"write to another descriptor", [] { return long(::write(0, "x", 1)); }},
        {"shmget", [] { return long(::shmget(key(), 4096, IPC_CREAT | 0600)); }},
        {"msgget", [] { return long(::msgget(key(), IPC_CREAT | 0600)); }},
        {"semget", [] { return long(::semget(key(), 1, IPC_CREAT | 0600)); }},
        {"add_key",
         [] {
             const std::string name = "velmora-probe-" + std::to_string(key());
             // KEY_SPEC_USER_KEYRING: the user's keyring, which outlives
             // the process.
             return ::syscall(SYS_add_key, "user", name.c_str(), "x", 1, -4);
         }},
        {"socket and connect", [] { return connectToPort(); }},
        {"execve",
         [] {
             const std::string command = "echo x > " + inDir("ran");
             return long(::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr));
         }},
        {"unshare", [] { return long(::unshare(CLONE_NEWUSER)); }},
        {"mmap of executable memory",
         [] {
             void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             return p == MAP_FAILED ? -1L : 0L;
         }},
        {"mprotect to executable",
         [] {
             void* p =
                 ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             return p == MAP_FAILED ? -1L : long(::mprotect(p, 4096, PROT_READ | PROT_EXEC));
         }},
        {"clone3", [] { return ::syscall(SYS_clone3, nullptr, 0); }},
        {"the 32-bit entry", [] { return thirtyTwoBitGetpid(); }},
    };
    return all;
}

} // namespace

void probeUnderFilter(vel::importer::InputRead& read) {
    const std::string name = setting("VELMORA_READER_PROBE");
    if (name.empty())
        return;
    const auto probe = probes().find(name);
    QString outcome;
    if (probe == probes().end()) {
        outcome = QStringLiteral("no such probe");
    } else {
        errno = 0;
        const long result = probe->second();
        const int error = errno;
        if (result >= 0)
            outcome = QStringLiteral("made");
        else
            outcome =
                QStringLiteral("refused (%1)").arg(QString::fromLatin1(strerrorname_np(error)));
    }
    const QString line = QStringLiteral("probe %1: %2").arg(QString::fromStdString(name), outcome);
    if (read.pools.isEmpty())
        read.error = line;
    else
        read.pools.first().parsed.warnings.append({QString(), line});
}
