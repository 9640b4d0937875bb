// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-import-reader's entry: a program of the C library alone that
// checks its command line and only then loads the reader's work
// (ReaderWork.cpp, the module libvelmora-import-reader.so beside it) with
// Qt, Poppler, QPDF and the rest of the decoders' libraries. A command it
// does not know ends it before any of them is loaded.
//
//   velmora-import-reader [--no-sandbox] --input <path> [<pool letters>]
//   velmora-import-reader [--no-sandbox] --check-input <path> [<pool letters>]
//   velmora-import-reader [--no-sandbox] --picture <path>

#include "files/ProgramModule.h"

#include <cstdio>
#include <cstring>

namespace {

// Whether the command line is one of those the importer gives.
bool knownCommand(int argc, char** argv) {
    const int mode = argc > 1 && std::strcmp(argv[1], "--no-sandbox") == 0 ? 2 : 1;
    return argc >= mode + 2 && (std::strcmp(argv[mode], "--input") == 0 ||
                                std::strcmp(argv[mode], "--check-input") == 0 ||
                                std::strcmp(argv[mode], "--picture") == 0);
}

} // namespace

int main(int argc, char** argv) {
    if (!knownCommand(argc, argv))
        return 2;
    const char* error = nullptr;
    using Work = void (*)(int, char**);
    const auto run = reinterpret_cast<Work>(
        vel::programModuleEntry("libvelmora-import-reader.so", "velmoraReaderWork", error));
    if (!run) {
        std::fprintf(stderr, "velmora-import-reader: %s\n", error);
        return 1;
    }
    run(argc, argv);
    return 1;
}
