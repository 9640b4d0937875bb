// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A module of the program's own: a shared library that lies in the folder
// of the running program's file, found through /proc/self/exe and never on
// the environment's search path, bound lazily and kept to itself, as the
// libraries a program links are at its start. Of the C library alone, so
// that velmora-import-reader's entry, which links nothing more, can use it.

#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <sys/types.h>
#include <unistd.h>

namespace vel {

// The entry point symbol of the module name beside this program, or null
// with why in error: "its own folder cannot be told", or the loader's own
// message.
inline void* programModuleEntry(const char* name, const char* symbol, const char*& error) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    const size_t length = std::strlen(name) + 1;
    char* slash = nullptr;
    if (n > 0 && size_t(n) < sizeof path) {
        path[n] = '\0';
        slash = std::strrchr(path, '/');
    }
    if (!slash || size_t(slash + 1 - path) + length > sizeof path) {
        error = "its own folder cannot be told";
        return nullptr;
    }
    std::memcpy(slash + 1, name, length);
    void* module = ::dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    void* entry = module ? ::dlsym(module, symbol) : nullptr;
    if (!entry)
        error = ::dlerror();
    return entry;
}

} // namespace vel
