// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/Sandbox.h"

#include "importer/Limits.h"

#include <cerrno>
#include <seccomp.h>

namespace vel::importer {

// A filter of system calls (seccomp, through libseccomp) that lets every
// call through but those that reach outside the process: opening or making
// files, writing to any descriptor but the standard output (the pipe) and
// error, sockets, starting programs. They fail with EACCES, so that a
// library that tries one goes on without it; nothing is killed.
bool enterSandbox(QString& why) {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) {
        why = QStringLiteral("seccomp cannot be set up");
        return false;
    }
    const uint32_t refuse = SCMP_ACT_ERRNO(EACCES);
    // Every thread of the process, those made before too (Qt's workers).
    int result = seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1);
    auto deny = [&](int call) {
        if (result == 0 && call >= 0)
            result = seccomp_rule_add(filter, refuse, call, 0);
    };
    for (int call : {SCMP_SYS(open),
                     SCMP_SYS(openat),
                     SCMP_SYS(openat2),
                     SCMP_SYS(creat),
                     SCMP_SYS(open_by_handle_at),
                     SCMP_SYS(name_to_handle_at),
                     SCMP_SYS(mkdir),
                     SCMP_SYS(mkdirat),
                     SCMP_SYS(mknod),
                     SCMP_SYS(mknodat),
                     SCMP_SYS(unlink),
                     SCMP_SYS(unlinkat),
                     SCMP_SYS(rmdir),
                     SCMP_SYS(rename),
                     SCMP_SYS(renameat),
                     SCMP_SYS(renameat2),
                     SCMP_SYS(link),
                     SCMP_SYS(linkat),
                     SCMP_SYS(symlink),
                     SCMP_SYS(symlinkat),
                     SCMP_SYS(truncate),
                     SCMP_SYS(chmod),
                     SCMP_SYS(fchmodat),
                     SCMP_SYS(chown),
                     SCMP_SYS(lchown),
                     SCMP_SYS(fchownat),
                     SCMP_SYS(utimensat),
                     SCMP_SYS(socket),
                     SCMP_SYS(socketpair),
                     SCMP_SYS(connect),
                     SCMP_SYS(bind),
                     SCMP_SYS(execve),
                     SCMP_SYS(execveat),
                     SCMP_SYS(memfd_create),
                     SCMP_SYS(process_vm_writev),
                     SCMP_SYS(mount),
                     SCMP_SYS(chdir),
                     SCMP_SYS(chroot)})
        deny(call);
    // Writes only to the standard output and error: the first argument, the
    // descriptor, above 2 or 0. AddressSanitizer probes memory by writing it
    // to a pipe of its own: its builds keep their writes.
    const scmp_arg_cmp aboveError{0, SCMP_CMP_GT, 2, 0};
    const scmp_arg_cmp input{0, SCMP_CMP_EQ, 0, 0};
    for (int call : {SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(pwrite64), SCMP_SYS(pwritev),
                     SCMP_SYS(pwritev2)}) {
        if (sanitizerBuild)
            break;
        if (result == 0)
            result = seccomp_rule_add(filter, refuse, call, 1, aboveError);
        if (result == 0)
            result = seccomp_rule_add(filter, refuse, call, 1, input);
    }
    for (int call : {SCMP_SYS(sendfile), SCMP_SYS(splice), SCMP_SYS(copy_file_range),
                     SCMP_SYS(sendto), SCMP_SYS(sendmsg)})
        deny(call);
    if (result == 0)
        result = seccomp_load(filter);
    seccomp_release(filter);
    if (result != 0) {
        why = QStringLiteral("seccomp refused the filter (%1)").arg(-result);
        return false;
    }
    return true;
}

} // namespace vel::importer
