#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang-14 in their own build folder and
# runs each one for a bounded time, starting from its seed corpus in
# fuzz/corpus/<target>/, up to four side by side (one a job). Prints the executions and the inputs per second
# (libFuzzer's exec/s) of each target and
# exits non-zero when the build fails or any target finds a crash, a hang, a
# leak or a sanitizer report; the input that found it is kept in
# <build>/fuzz-work/<target>/artifacts/.
#
#   bash scripts/fuzz.sh
#
# To look at a finding in the ordinary build, replay it there:
#   build/fuzz/fuzz_pool_replay build-fuzz/fuzz-work/pool/artifacts/crash-...
#
# Settings (environment, all optional):
#   VELMORA_FUZZ_BUILD_DIR  build folder                 (default: <repo>/build-fuzz)
#   VELMORA_FUZZ_SECONDS    time of each target's run    (default: 30)
#   VELMORA_JOBS            parallel build jobs, and fuzz targets run at
#                           once (at most 4)             (default: nproc)
set -euo pipefail

# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root="$VELMORA_ROOT"
cd "$root"
build="${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${VELMORA_FUZZ_SECONDS:-30}"
jobs="$VELMORA_JOBS"
targets=(pool pool_fast review figure import_text docx pdf journal explanations fit fit_file state_file)
started=$SECONDS

for tool in clang-14 clang++-14; do
    command -v "$tool" >/dev/null 2>&1 ||
        { printf 'fuzz: %s is missing (Debian packages clang-14 and libclang-rt-14-dev)\n' "$tool" >&2; exit 1; }
done

printf '\n==> Fuzz build (%s)\n' "$build"
# Line tables only (-g1): what a report needs to name its lines.
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export QT_QPA_FONTDIR=/usr/share/fonts/truetype
velmora_runtime_dir
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target's run: new inputs go to its work corpus (the seed corpus in
# the repository is only read); its log and findings in its work folder.
fuzz_target() {
    local target="$1"
    local work="$build/fuzz-work/$target"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    local dict=()
    if [[ -f "fuzz/dict/$target.dict" ]]; then
        dict=("-dict=fuzz/dict/$target.dict")
    fi
    local status=0
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" "${dict[@]}" \
        "$work/corpus" "fuzz/corpus/$target" >"$work/fuzz.log" 2>&1 || status=$?
    echo "$status" >"$work/status"
}

# The targets run side by side, each for its full time on a core of its
# own: as many at once as there are jobs, and at most four (each may hold
# up to 2 GB).
parallel=$((jobs < 4 ? jobs : 4))
((parallel >= 1)) || parallel=1
printf '\n==> %d fuzz targets for %s s each, %d at a time\n' "${#targets[@]}" "$seconds" "$parallel"
running=0
for target in "${targets[@]}"; do
    fuzz_target "$target" &
    running=$((running + 1))
    if ((running >= parallel)); then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

failed=()
summary=()
for target in "${targets[@]}"; do
    work="$build/fuzz-work/$target"
    log="$work/fuzz.log"
    status="$(cat "$work/status" 2>/dev/null || echo 1)"
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    executions="${executions:-0}"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)"
    rate="${rate:-0}"
    summary+=("$(printf 'fuzz_%-12s %10s executions in %s s, %7s inputs/s' "$target" "$executions" \
        "$seconds" "$rate")")
    findings="$(find "$work/artifacts" -type f | head -n 5)"
    if ((status != 0)) || [[ -n "$findings" ]] ||
        grep -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|ERROR: libFuzzer' "$log"; then
        failed+=("$target")
        printf 'fuzz_%s FAILED (exit %d); the end of %s:\n' "$target" "$status" "$log" >&2
        grep -v -E '^#[0-9]|Uses: [0-9]' "$log" | tail -n 40 >&2
        [[ -n "$findings" ]] && printf 'inputs kept:\n%s\n' "$findings" >&2
    else
        printf '%s\n' "${summary[-1]}"
    fi
done

printf '\n==> Fuzzing: executions and inputs per second per target\n'
printf '%s\n' "${summary[@]}"
printf 'fuzz stage: %d s\n' $((SECONDS - started))
if ((${#failed[@]} != 0)); then
    printf 'fuzz: FAILED targets: %s\n' "${failed[*]}" >&2
    exit 1
fi
