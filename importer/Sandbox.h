// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader process's shutting off: once it has read the files of its
// input, it can open no file, write nowhere but to the importer's pipe and
// the standard error, reach no network and start no program.

#include <QString>

namespace vel::importer {

// Installs the filter for the rest of the process's life (threads made
// after it included). Returns false with the reason where the machine
// offers no such filter; the process's resource limits hold either way.
bool enterSandbox(QString& why);

} // namespace vel::importer
