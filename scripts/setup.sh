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
# libpng for the PNG the reader keeps beside each figure (written faster
# than Qt writes it), libseccomp for the filter of system calls the
# importer's reader process runs under, zlib for velmora-progress's PNG
# (written faster than Qt writes it) and the Flate-packed hostile documents
# the tests and benchmarks make, OpenSSL's libcrypto for the SHA-256 of the questions'
# identities (it uses the processor's SHA instructions), Google Benchmark
# with Poppler's pdftotext (poppler-utils), the reference the importer's
# processes are measured against, the faces the windows are drawn in
# (Liberation Sans stands in for Arial, DejaVu for the rest). The pools in force come with the sources (pools/) and
# are imported at install.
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
    libpng-dev
    zlib1g-dev
    libssl-dev
    libbenchmark-dev
    poppler-utils
    fonts-liberation
    fonts-dejavu-core
)

# What the tests need on top: a virtual X display for the window tests and
# screenshots, ImageMagick to look at and compare pictures, Clang with its
# sanitizer and fuzzer runtimes, the validators of the desktop's menu
# entry and of the software centres' (AppStream) entry, the hamexam
# package, whose question files the importer's tests read (its program is
# never run; its expired pools never go into the program folder), and the
# accessibility bus with its Python binding, over which a test drives
# velmora-practice as a screen reader would (AT-SPI's bus and registry, a
# session bus of the test's own, pyatspi on GObject introspection).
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
    hamexam
    at-spi2-core
    dbus-daemon
    dbus-bin
    python3-pyatspi
    gir1.2-atspi-2.0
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
# help document beside it. The install imports the pools in force into it
# (cmake/Install.cmake) and fails when that import fails. Files the program
# wrote there (review files) stay.
velmora_install_layout() {
    velmora_log "Laying out the program folder $VELMORA_DIST_DIR"
    cmake --install "$VELMORA_BUILD_DIR" --prefix "$VELMORA_DIST_DIR"
    [[ -x "$VELMORA_DIST_DIR/velmora" ]] ||
        velmora_die "the install left no executable at $VELMORA_DIST_DIR/velmora"
    [[ -f "$VELMORA_DIST_DIR/POOLS/TECH.TST" ]] ||
        velmora_die "the install left no Technician pool at $VELMORA_DIST_DIR/POOLS/TECH.TST"
}

# The learner the program folder is for: the user who called the command
# through sudo; nothing when it runs as that user already, or was called as
# root itself (then root owns the folder).
velmora_learner() {
    if ((EUID == 0)) && [[ -n "${SUDO_USER:-}" && "$SUDO_USER" != root ]] &&
        id -u "$SUDO_USER" >/dev/null 2>&1; then
        printf '%s\n' "$SUDO_USER"
    fi
}

# Runs a command as the learner, with the learner's home folder and the
# set-up's settings; the display of the desktop session goes along.
velmora_as_learner() {
    local learner="$1"
    shift
    local home
    home="$(getent passwd "$learner" | cut -d: -f6)"
    local -a settings=(
        "HOME=$home" "USER=$learner" "LOGNAME=$learner"
        "PATH=$PATH"
        "VELMORA_BUILD_DIR=$VELMORA_BUILD_DIR"
        "VELMORA_DIST_DIR=$VELMORA_DIST_DIR"
        "VELMORA_BUILD_TYPE=$VELMORA_BUILD_TYPE"
        "VELMORA_JOBS=$VELMORA_JOBS"
    )
    local name
    for name in DISPLAY XAUTHORITY WAYLAND_DISPLAY QT_QPA_PLATFORM LANG LC_ALL; do
        if [[ -n "${!name:-}" ]]; then
            settings+=("$name=${!name}")
        fi
    done
    local uid
    uid="$(id -u "$learner")"
    if [[ -d "/run/user/$uid" ]]; then
        settings+=("XDG_RUNTIME_DIR=/run/user/$uid")
    fi
    runuser -u "$learner" -- env -i "${settings[@]}" "$@"
}

# The build and program folders of an earlier run as root, where they are
# the set-up's own folders in the project (not folders named by the
# settings, which are left as they are): given to the learner, review files
# and all, so that the learner can build there and the program can save.
velmora_give_to_learner() {
    local learner="$1" folder
    for folder in "$VELMORA_ROOT/build" "$VELMORA_ROOT/dist"; do
        if [[ "$VELMORA_BUILD_DIR/" != "$folder"/* && "$VELMORA_DIST_DIR/" != "$folder"/* &&
            "$VELMORA_BUILD_DIR" != "$folder" ]]; then
            continue
        fi
        if [[ -d "$folder" && ! -L "$folder" ]]; then
            chown -R -h "$learner:" "$folder"
        fi
    done
    local target
    for target in "$VELMORA_BUILD_DIR" "$VELMORA_DIST_DIR"; do
        local probe="$target"
        while [[ ! -e "$probe" ]]; do probe="$(dirname "$probe")"; done
        runuser -u "$learner" -- test -w "$probe" ||
            velmora_die "$learner cannot write to $probe: make it $learner's, or run this command as $learner"
    done
}

# The whole set-up: the packages of the arguments, the build, the program
# folder with the pools in force.
velmora_setup() {
    velmora_install_packages "$@"
    # shellcheck disable=SC2119 # the program's own build takes no options
    velmora_build
    velmora_install_layout
}

# The same for a learner: the packages as root, the build and the program
# folder as the learner who called the command through sudo (see
# velmora_learner), so that the learner owns the folder and its review
# files; as the caller otherwise.
velmora_setup_for_learner() {
    velmora_install_packages "$@"
    local learner
    learner="$(velmora_learner)"
    if [[ -z "$learner" ]]; then
        # shellcheck disable=SC2119 # the program's own build takes no options
        velmora_build
        velmora_install_layout
        return 0
    fi
    velmora_log "Building and laying out the program folder as $learner"
    velmora_give_to_learner "$learner"
    # shellcheck disable=SC2016 # expanded by the learner's shell
    velmora_as_learner "$learner" bash -c \
        'source "$1/scripts/setup.sh" && velmora_build && velmora_install_layout' \
        velmora "$VELMORA_ROOT"
}
