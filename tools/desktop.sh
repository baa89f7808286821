#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private X desktop: Xvfb on a free display with openbox
# as its window manager, both stopped when the command ends, however it ends.
#   tools/desktop.sh <command> [args...]
# The command sees DISPLAY and STAMPKIN_DESKTOP=1; the window tests that need
# a desktop skip without it.
set -euo pipefail

for tool in Xvfb openbox xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "desktop.sh: $tool is missing (tools/setup-debian.sh --test installs it)" >&2
        exit 1
    fi
done

xvfb_pid=
wm_pid=
stop() {
    # Only the two processes started here.
    [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    return 0
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

# Xvfb picks a free display itself and writes its number to the given pipe.
display_fifo=$(mktemp -u /tmp/stampkin-desktop.XXXXXX)
mkfifo "$display_fifo"
exec 3<>"$display_fifo"
rm -f "$display_fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
display=
if ! read -r -t 20 display <&3 || [[ -z "$display" ]]; then
    echo "desktop.sh: Xvfb did not start" >&2
    exit 1
fi
exec 3>&-
export DISPLAY=":$display"

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
# The window manager is ready once it owns the screen's manager selection.
for _ in $(seq 100); do
    if xdotool getwindowfocus >/dev/null 2>&1 && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    sleep 0.1
done
if ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "desktop.sh: openbox did not start" >&2
    exit 1
fi

export STAMPKIN_DESKTOP=1
"$@"
