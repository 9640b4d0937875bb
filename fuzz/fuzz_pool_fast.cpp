// SPDX-License-Identifier: GPL-3.0-or-later
// Pool files, fast: the reader and the whole-file check on any bytes, with
// no window, so that the fuzzer explores the reader itself at many thousand
// inputs a second (fuzz_pool opens what is accepted in the main window as
// well). The checks are those of PoolReaderCheck.h.

#include "fuzz/PoolReaderCheck.h"

#include <cstddef>
#include <cstdint>

// Allocation stacks of two frames in AddressSanitizer's reports, not 30:
// recording them would take most of the time of an input. A report still
// shows the whole stack of the faulty access.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=2";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vel::fuzz::checkReader(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
