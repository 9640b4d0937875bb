# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What every script works out the same way, sourced by scripts/setup.sh,
# scripts/test.sh, scripts/sanitize.sh and scripts/fuzz.sh:
#
#   VELMORA_ROOT  the project's root folder
#   VELMORA_JOBS  parallel build and test jobs (default: nproc)
#   velmora_runtime_dir  gives the windows of the tests a runtime folder
#                        (XDG_RUNTIME_DIR): a fresh one, removed at exit,
#                        where none is set

VELMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VELMORA_JOBS="${VELMORA_JOBS:-$(nproc)}"

velmora_runtime_dir() {
    if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
        XDG_RUNTIME_DIR="$(mktemp -d)"
        export XDG_RUNTIME_DIR
        trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
    fi
}
