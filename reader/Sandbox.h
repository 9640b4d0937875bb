// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader process's shutting off: once it has read the files of its
// input, it may make only the system calls its parsing needs (memory, its
// own threads, time, writing to the importer's pipe and the standard
// error, ending). Every other call fails, and those that would reach past
// the process (other processes, new processes and programs, io_uring, the
// kernel's objects that outlive it) end it. So it can open no file, change
// none, reach no network, start no program and touch no other process.

#include <QString>

namespace vel::importer {

// Installs the filter for the rest of the process's life, on every thread
// (those made before it and after). Returns false with the reason where
// the machine offers no such filter; the process's resource limits hold
// either way.
bool enterSandbox(QString& why);

} // namespace vel::importer
