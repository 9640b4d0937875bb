# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# The one set-up of Velmora, sourced by scripts/run.sh and scripts/test.sh:
# the Debian packages the project needs, the build, and the program folder.
#
#   source scripts/setup.sh
#   velmora_setup "${VELMORA_RUN_PACKAGES[@]}"
#
# Settings (environment, all optional):
#   VELMORA_BUILD_DIR   build folder            (default: <repo>/build)
#   VELMORA_DIST_DIR    program folder          (default: <repo>/dist/velmora)
#   VELMORA_BUILD_TYPE  CMake build type        (default: RelWithDebInfo)
#   VELMORA_JOBS        parallel build jobs     (default: nproc)

# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
VELMORA_BUILD_DIR="${VELMORA_BUILD_DIR:-$VELMORA_ROOT/build}"
VELMORA_DIST_DIR="${VELMORA_DIST_DIR:-$VELMORA_ROOT/dist/velmora}"
VELMORA_BUILD_TYPE="${VELMORA_BUILD_TYPE:-RelWithDebInfo}"

# What the program needs to build and run: compiler and build tools, Qt 6
# Widgets (with Qt Test), Qt SVG for the pictures of velmora-progress, the
# sound theme client, the zip reader of the importer, the PDF readers of the
# importer (Poppler's Qt 6 binding for the text, QPDF for the pictures),
# libseccomp for the filter of system calls the importer's reader process
# runs under, zlib for the Flate-packed hostile documents the tests and
# benchmarks make, OpenSSL's libcrypto for the SHA-256 of the questions'
# identities (it uses the processor's SHA instructions), Google Benchmark, the faces the windows are drawn in (Liberation
# Sans stands in for Arial, DejaVu for the rest), and the hamexam package
# for its question pools (its program is never run).
VELMORA_RUN_PACKAGES=(
    build-essential
    cmake
    pkg-config
    qt6-base-dev
    qt6-svg-dev
    libcanberra-dev
    libzip-dev
    libpoppler-qt6-dev
    libqpdf-dev
    libseccomp-dev
    zlib1g-dev
    libssl-dev
    libbenchmark-dev
    fonts-liberation
    fonts-dejavu-core
    hamexam
)

# What the tests need on top: a virtual X display for the window tests and
# screenshots, ImageMagick to look at and compare pictures, Clang with its
# sanitizer and fuzzer runtimes, and the validators of the desktop's menu
# entry and of the software centres' (AppStream) entry.
# shellcheck disable=SC2034 # used by scripts/test.sh
VELMORA_TEST_PACKAGES=(
    "${VELMORA_RUN_PACKAGES[@]}"
    xvfb
    xauth
    imagemagick
    clang-14
    libclang-rt-14-dev
    clang-format-14
    desktop-file-utils
    appstream
)

velmora_log() {
    printf '\n==> %s\n' "$*"
}

velmora_die() {
    printf 'velmora: %s\n' "$*" >&2
    exit 1
}

# Prints the packages of the arguments that are not installed, one a line.
velmora_missing_packages() {
    local pkg status
    for pkg in "$@"; do
        status="$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)"
        if [[ "$status" != installed ]]; then
            printf '%s\n' "$pkg"
        fi
    done
}

# Installs the packages of the arguments. Nothing is asked of apt when all of
# them are installed already, so a second run goes straight to the build.
velmora_install_packages() {
    command -v dpkg-query >/dev/null 2>&1 ||
        velmora_die "this set-up is for Debian 12 (dpkg-query not found)"
    local missing
    mapfile -t missing < <(velmora_missing_packages "$@")
    if ((${#missing[@]} == 0)); then
        velmora_log "Debian packages: all ${#} present"
        return 0
    fi
    velmora_log "Debian packages to install: ${missing[*]}"
    # Never a question: CI runs this with no standard input.
    export DEBIAN_FRONTEND=noninteractive
    local -a apt=(apt-get)
    if ((EUID != 0)); then
        command -v sudo >/dev/null 2>&1 ||
            velmora_die "installing packages needs root: run this command as root"
        apt=(sudo env DEBIAN_FRONTEND=noninteractive apt-get)
    fi
    "${apt[@]}" update </dev/null
    "${apt[@]}" install -y --no-install-recommends -o Dpkg::Use-Pty=0 \
        "${missing[@]}" </dev/null
    mapfile -t missing < <(velmora_missing_packages "$@")
    if ((${#missing[@]} != 0)); then
        velmora_die "these packages are still not installed: ${missing[*]}"
    fi
}

# Configures and builds the project in VELMORA_BUILD_DIR. Extra arguments go
# to the configure step (-DVELMORA_SANITIZE=ON, ...); a second build folder is
# one call away: VELMORA_BUILD_DIR="$VELMORA_ROOT/build-asan" velmora_build ...
# shellcheck disable=SC2120 # the arguments are for other build folders
velmora_build() {
    velmora_log "Configuring ($VELMORA_BUILD_TYPE) in $VELMORA_BUILD_DIR"
    cmake -S "$VELMORA_ROOT" -B "$VELMORA_BUILD_DIR" \
        -DCMAKE_BUILD_TYPE="$VELMORA_BUILD_TYPE" "$@"
    velmora_log "Building with $VELMORA_JOBS jobs"
    cmake --build "$VELMORA_BUILD_DIR" -j"$VELMORA_JOBS"
}

# Lays out the program folder: the executable with POOLS/, Bitmaps/ and the
# help document beside it. Files the program wrote there (review files) stay.
velmora_install_layout() {
    velmora_log "Laying out the program folder $VELMORA_DIST_DIR"
    cmake --install "$VELMORA_BUILD_DIR" --prefix "$VELMORA_DIST_DIR"
    [[ -x "$VELMORA_DIST_DIR/velmora" ]] ||
        velmora_die "the install left no executable at $VELMORA_DIST_DIR/velmora"
}

# Imports the Technician and General pools of Debian's hamexam package into
# the program folder, with their figures, unless the folder has them already
# (a learner may have imported newer pools there).
VELMORA_HAMEXAM_DIR="${VELMORA_HAMEXAM_DIR:-/usr/share/hamexam}"
velmora_import_hamexam() {
    local pools="$VELMORA_DIST_DIR/POOLS"
    if [[ -e "$pools/TECH.TST" && -e "$pools/GENERAL.TST" ]]; then
        velmora_log "Technician and General pools: present in $pools"
        return 0
    fi
    local h="$VELMORA_HAMEXAM_DIR"
    [[ -d "$h/T" && -d "$h/G" ]] ||
        velmora_die "the hamexam pools are not in $h (is the hamexam package installed?)"
    velmora_log "Importing the hamexam Technician and General pools into $VELMORA_DIST_DIR"
    "$VELMORA_DIST_DIR/velmora-import" -o "$VELMORA_DIST_DIR" --pool TG \
        --figure "$h/Tpngs/T1.png" --figure "$h/Tpngs/T2.png" --figure "$h/Tpngs/T3.png" \
        --figure "G7-1=$h/Gpngs/G1.png" "$h"
    velmora_tell_pools_in_force
}

# The hamexam pools are expired editions: says so, and how to import the
# pools in force from the publisher's PDF or Word files.
velmora_tell_pools_in_force() {
    velmora_log "The hamexam pools are Technician 2018-2022 and General 2019-2023: expired, useful only to try the program."
    echo "    For the pools in force, download the publisher's PDF or Word files and import them:"
    echo "    $VELMORA_DIST_DIR/velmora-import -o $VELMORA_DIST_DIR technician-2026-2030.pdf general-2023-2027-errata6.pdf extra-2024-2028.docx"
}

# The whole set-up: the packages of the arguments, the build, the program
# folder with the real Technician and General pools.
velmora_setup() {
    velmora_install_packages "$@"
    # shellcheck disable=SC2119 # the program's own build takes no options
    velmora_build
    velmora_install_layout
    velmora_import_hamexam
}
