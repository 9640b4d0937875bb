#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (gcc, -DVELMORA_SANITIZE=ON) in its own build folder and runs every test
# there. Exits non-zero when the build fails, a test fails, or any sanitizer
# report appears in the output of any test, also one that passed.
#
#   bash scripts/sanitize.sh
#
# Settings (environment, all optional):
#   VELMORA_ASAN_BUILD_DIR  build folder                  (default: <repo>/build-asan)
#   VELMORA_ASAN_BUILD_TYPE CMake build type              (default: Debug)
#   VELMORA_ASAN_DEBUG_INFO the compiler's debug option   (default: -g1, the
#                           line tables the reports need; -g to debug there)
#   VELMORA_JOBS            parallel build and test jobs  (default: nproc)
#   VELMORA_TEST_TIMEOUT    seconds one test may take     (default: 600)
set -euo pipefail

# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root="$VELMORA_ROOT"
cd "$root"
build="${VELMORA_ASAN_BUILD_DIR:-$root/build-asan}"
build_type="${VELMORA_ASAN_BUILD_TYPE:-Debug}"
debug_info="${VELMORA_ASAN_DEBUG_INFO:--g1}"
jobs="$VELMORA_JOBS"
timeout="${VELMORA_TEST_TIMEOUT:-600}"
started=$SECONDS

printf '\n==> Sanitizer build (%s, %s)\n' "$build" "$build_type"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$build_type" -DVELMORA_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="$debug_info" -DVELMORA_BENCH=OFF -DVELMORA_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
velmora_runtime_dir
# Any report ends the process with a failure; leaks are looked for at exit.
# Full stacks at every allocation, so that the suppressions of scripts/lsan.supp
# can name the Qt function a leak comes from (Qt has no frame pointers). A
# program may take options of its own from scripts/asan/<program>.options:
# the importer's reader process, which ends without a leak check, keeps the
# quick stacks of frame pointers at each allocation, for Poppler's millions
# of them made its runs fifty times as long (a report's own stack is still
# the full one).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:include_if_exists=$root/scripts/asan/%b.options"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"

# Every test but the runs of the document tests without their documents,
# which the ordinary build runs: they go through the same code as the
# tests themselves, on less.
printf '\n==> Tests under the sanitizers\n'
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --no-tests=error \
    --timeout "$timeout" --exclude-regex '_without_documents$' || status=$?

# CTest keeps the output of every test, passed or not, in LastTest.log: a
# report in a test that still passed (a child process whose failure the test
# did not see, say) counts too.
log="$build/Testing/Temporary/LastTest.log"
if grep -E -n 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior)Sanitizer' \
    "$log" >"$build/sanitize-reports.txt"; then
    printf '\nsanitize: sanitizer reports in the test output (%s):\n' "$log" >&2
    head -n 20 "$build/sanitize-reports.txt" >&2
    status=1
fi

printf '\n==> Sanitizer stage: %s in %d s\n' "$( ((status == 0)) && echo passed || echo FAILED)" \
    $((SECONDS - started))
exit "$status"
