#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the desktop's menu entries and the software centres' entry as the
# desktop's own tools do: desktop-file-validate must print nothing at all (no
# error, warning or hint) for any entry and appstreamcli must validate the
# metainfo file, offline, without an error, warning or note.
#
#   bash scripts/validate-desktop.sh ENTRY.desktop... METAINFO.xml
#
# Exits 0 when both pass, 1 when either finds something, 2 on wrong usage or
# a missing tool.
set -uo pipefail

if (($# < 2)); then
    printf 'usage: %s ENTRY.desktop... METAINFO.xml\n' "$0" >&2
    exit 2
fi
entries=("${@:1:$#-1}")
metainfo="${!#}"
for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        printf 'velmora: %s not found (Debian packages desktop-file-utils, appstream)\n' \
            "$tool" >&2
        exit 2
    fi
done

status=0

for entry in "${entries[@]}"; do
    if ! output="$(desktop-file-validate "$entry" 2>&1)" || [[ -n "$output" ]]; then
        printf '%s\n' "$output" >&2
        printf 'velmora: %s does not pass desktop-file-validate\n' "$entry" >&2
        status=1
    else
        printf 'desktop-file-validate: %s passes\n' "$entry"
    fi
done

# Issues are printed one a line as "E: ...", "W: ..." or "I: ...".
output="$(appstreamcli validate --no-color --no-net --strict --explain "$metainfo" 2>&1)"
result=$?
if ((result != 0)) || grep -Eq '^[EWI]: ' <<<"$output"; then
    printf '%s\n' "$output" >&2
    printf 'velmora: %s does not pass appstreamcli validate\n' "$metainfo" >&2
    status=1
else
    printf 'appstreamcli validate: %s passes\n' "$metainfo"
fi
exit "$status"
