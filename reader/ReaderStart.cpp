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

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

// Whether the command line is one of those the importer gives.
bool knownCommand(int argc, char** argv) {
    const int mode = argc > 1 && std::strcmp(argv[1], "--no-sandbox") == 0 ? 2 : 1;
    return argc >= mode + 2 && (std::strcmp(argv[mode], "--input") == 0 ||
                                std::strcmp(argv[mode], "--check-input") == 0 ||
                                std::strcmp(argv[mode], "--picture") == 0);
}

// The module's path: in the folder of this program's own file (never on
// the search path of the environment); false where it cannot be told.
bool workModulePath(char (&path)[PATH_MAX]) {
    static const char module[] = "libvelmora-import-reader.so";
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || size_t(n) >= sizeof path)
        return false;
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash || size_t(slash + 1 - path) + sizeof module > sizeof path)
        return false;
    std::memcpy(slash + 1, module, sizeof module);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!knownCommand(argc, argv))
        return 2;
    char path[PATH_MAX];
    if (!workModulePath(path)) {
        std::fputs("velmora-import-reader: its own folder cannot be told\n", stderr);
        return 1;
    }
    // Bound lazily, as the libraries a program links are at its start.
    void* work = ::dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    if (!work) {
        std::fprintf(stderr, "velmora-import-reader: %s\n", ::dlerror());
        return 1;
    }
    using Work = void (*)(int, char**);
    const auto run = reinterpret_cast<Work>(::dlsym(work, "velmoraReaderWork"));
    if (!run) {
        std::fprintf(stderr, "velmora-import-reader: %s\n", ::dlerror());
        return 1;
    }
    run(argc, argv);
    return 1;
}
