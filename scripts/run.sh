#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets Velmora up on a Debian 12 machine and starts it: installs the Debian
# packages it needs, builds it, lays out the program folder dist/velmora
# (velmora, POOLS/ with the pools in force, Bitmaps/, VELMORA.HLP) and runs
# the program from there.
#
#   bash scripts/run.sh          as the learner (packages through sudo)
#   sudo bash scripts/run.sh     packages as root; build, folder and window
#                                as the user who called sudo
#
# Run as root itself (no sudo), everything is root's.
set -euo pipefail

# shellcheck source=scripts/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$VELMORA_ROOT"

velmora_setup_for_learner "${VELMORA_RUN_PACKAGES[@]}"

# Without a display Qt would stop with a bare "could not connect to display".
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    velmora_die "the program is built in $VELMORA_DIST_DIR, but there is no display to \
show it on: start $VELMORA_DIST_DIR/velmora from a desktop session (or under xvfb-run)"
fi

learner="$(velmora_learner)"
if [[ -n "$learner" ]]; then
    velmora_log "Starting $VELMORA_DIST_DIR/velmora as $learner"
    velmora_as_learner "$learner" "$VELMORA_DIST_DIR/velmora"
    exit
fi
velmora_log "Starting $VELMORA_DIST_DIR/velmora"
exec "$VELMORA_DIST_DIR/velmora"
