#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets Velmora up as scripts/run.sh does (with the test tools on top) and runs
# every test. Exits non-zero when the set-up fails or any test fails.
#
#   bash scripts/test.sh
#
# Settings (environment, all optional): those of scripts/setup.sh, and
#   VELMORA_TEST_TIMEOUT  seconds one test may take before CTest stops it
#                         (default: 600)
set -euo pipefail

# shellcheck source=scripts/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$VELMORA_ROOT"

VELMORA_TEST_TIMEOUT="${VELMORA_TEST_TIMEOUT:-600}"

# The tests draw their windows on Qt's offscreen platform; no display needed.
export QT_QPA_PLATFORM=offscreen
velmora_runtime_dir

# Runs CTest on a build folder. A build that registers no test at all fails:
# "nothing ran" is never reported as a pass.
velmora_ctest() {
    local build_dir="$1"
    shift
    ctest --test-dir "$build_dir" --output-on-failure -j"$VELMORA_JOBS" \
        --no-tests=error --timeout "$VELMORA_TEST_TIMEOUT" "$@"
}

# Stage: the formatting. Every C++ file of the tree is as clang-format
# (.clang-format) writes it, includes ordered one way everywhere.
velmora_stage_format() {
    velmora_log "Formatting (clang-format)"
    local format
    format="$(command -v clang-format-14 || command -v clang-format)" ||
        velmora_die "clang-format is missing (Debian package clang-format-14)"
    cd "$VELMORA_ROOT"
    # The files of the tree: those git tracks, or in a copy without git every
    # source below the root but the build and program folders.
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- '*.cpp' '*.h'
    else
        find . \( -path './build*' -o -path './dist' -o -path './.git' \) -prune -o \
            -type f \( -name '*.cpp' -o -name '*.h' \) -print0
    fi | xargs -0 "$format" --dry-run --Werror
}

# Stage: the licence. Every source, script and CMake file names its licence
# in an SPDX line among its first three lines.
velmora_stage_licence() {
    velmora_log "Licence lines (SPDX-License-Identifier: GPL-3.0-or-later)"
    cd "$VELMORA_ROOT"
    local file missing=()
    while IFS= read -r -d '' file; do
        head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' ||
            missing+=("$file")
    done < <(
        if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
            git ls-files -z -- '*.cpp' '*.h' '*.sh' '*.cmake' '*CMakeLists.txt' .ci/run
        else
            find . \( -path './build*' -o -path './dist' -o -path './.git' \
                -o -path './fuzz/corpus' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \
                -o -name '*.sh' -o -name '*.cmake' -o -name CMakeLists.txt -o -path ./.ci/run \) \
                -print0
        fi
    )
    if ((${#missing[@]} != 0)); then
        printf 'velmora: no licence line in %s\n' "${missing[@]}" >&2
        return 1
    fi
}

# Stage: the tests of the program's own build.
velmora_stage_tests() {
    velmora_log "Tests ($VELMORA_BUILD_DIR)"
    velmora_ctest "$VELMORA_BUILD_DIR" | tee "$VELMORA_BUILD_DIR/ctest-summary.log"
    return "${PIPESTATUS[0]}"
}

# The count of the main test run, as one closing line: "tests: N passed, N
# failed" (nothing when the run left no summary).
velmora_test_count() {
    local summary
    summary="$(grep -Eo '[0-9]+ tests failed out of [0-9]+' \
        "$VELMORA_BUILD_DIR/ctest-summary.log" 2>/dev/null | tail -n 1)" || return 0
    [[ -n "$summary" ]] || return 0
    local bad total
    read -r bad _ _ _ _ total <<<"$summary"
    printf 'tests: %d passed, %d failed\n' "$((total - bad))" "$bad"
}

# Stage: the desktop's menu entry and the software centres' entry, installed
# into a scratch folder as `cmake --install` lays them out, checked by
# desktop-file-validate and appstreamcli (offline).
velmora_stage_desktop() {
    velmora_log "Desktop and AppStream entries"
    local prefix
    prefix="$(mktemp -d)"
    trap 'rm -rf "$prefix"' RETURN
    cmake --install "$VELMORA_BUILD_DIR" --prefix "$prefix" >/dev/null
    bash "$VELMORA_ROOT/scripts/validate-desktop.sh" \
        "$prefix/share/applications/velmora.desktop" \
        "$prefix/share/applications/velmora-practice.desktop" \
        "$prefix/share/metainfo/org.velmora.velmora.metainfo.xml"
}

# Stage: the whole suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build folder; any report fails it.
velmora_stage_sanitizer() {
    velmora_log "Sanitizer build and tests"
    bash "$VELMORA_ROOT/scripts/sanitize.sh"
}

# Stage: each fuzz target built with clang's libFuzzer and run for a bounded
# time from its seed corpus; a crash, hang, leak or sanitizer report fails it.
velmora_stage_fuzz() {
    velmora_log "Fuzzer runs"
    bash "$VELMORA_ROOT/scripts/fuzz.sh"
}

velmora_setup "${VELMORA_TEST_PACKAGES[@]}"

# Every stage runs, each in a subshell of its own with errexit in force (an
# "if" around a function would switch errexit off inside it), and each
# failure is counted.
failed=()
for stage in format licence tests desktop sanitizer fuzz; do
    set +e
    (
        set -e
        "velmora_stage_$stage"
    )
    status=$?
    set -e
    if ((status != 0)); then
        failed+=("$stage")
    fi
done

if ((${#failed[@]} != 0)); then
    printf '\nvelmora: FAILED stages: %s\n' "${failed[*]}" >&2
    velmora_test_count
    exit 1
fi
printf '\nvelmora: all test stages passed\n'
velmora_test_count
