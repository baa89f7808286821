#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private desktop, stopped when the command ends, however
# it ends:
#   tools/desktop.sh [--x11] <command> [args...]
#       Xvfb on a free display with openbox as its window manager (the
#       default). The command sees DISPLAY.
#   tools/desktop.sh --wayland <command> [args...]
#       A headless sway, run as a user of its own (sway refuses to run as
#       root), with one virtual keyboard kept attached for the whole run: a
#       Wayland compositor gives key focus only to a seat that has a
#       keyboard, and each wtype call brings its own, for that call only.
#       The command sees WAYLAND_DISPLAY and SWAYSOCK as full paths, so that
#       it can keep an XDG_RUNTIME_DIR of its own.
# Both set QT_QPA_PLATFORM to match and STAMPKIN_DESKTOP to "x11" or
# "wayland"; the window tests that need a desktop skip without it.
set -euo pipefail

platform=x11
case "${1:-}" in
--x11) shift ;;
--wayland) platform=wayland; shift ;;
esac
if (($# == 0)); then
    echo "usage: tools/desktop.sh [--x11|--wayland] <command> [args...]" >&2
    exit 2
fi

# The user the compositor runs as when this runs as root.
readonly compositor_user=stampkin-desktop

require() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "desktop.sh: $tool is missing (tools/setup-debian.sh --test installs it)" >&2
            exit 1
        fi
    done
}

# Only the processes started here, last started first.
pids=()
scratch=
stop() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null
    done
    [[ -n "$scratch" ]] && rm -rf "$scratch"
    return 0
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

start_x11() {
    require Xvfb openbox xdotool xprop
    # Xvfb picks a free display itself and writes its number to the given
    # pipe.
    local display_fifo display=
    display_fifo=$(mktemp -u /tmp/stampkin-desktop.XXXXXX)
    mkfifo "$display_fifo"
    exec 3<>"$display_fifo"
    rm -f "$display_fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=($!)
    if ! read -r -t 20 display <&3 || [[ -z "$display" ]]; then
        echo "desktop.sh: Xvfb did not start" >&2
        exit 1
    fi
    exec 3>&-
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY SWAYSOCK

    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    local wm_pid=$!
    # The window manager is ready once it owns the screen's manager
    # selection.
    for _ in $(seq 100); do
        if xdotool getwindowfocus >/dev/null 2>&1 \
            && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            break
        fi
        sleep 0.1
    done
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "desktop.sh: openbox did not start" >&2
        exit 1
    fi
    export QT_QPA_PLATFORM=xcb
}

start_wayland() {
    require sway swaymsg wtype grim setpriv
    local run_as=()
    if ((EUID == 0)); then
        if ! id -u "$compositor_user" >/dev/null 2>&1; then
            require useradd
            useradd --system --user-group --no-create-home --home-dir /nonexistent \
                --shell /usr/sbin/nologin "$compositor_user"
        fi
        run_as=(setpriv --reuid="$compositor_user" --regid="$compositor_user" --clear-groups --)
    fi

    # The compositor's runtime folder, its own and private: root (the tests)
    # reaches the sockets in it all the same.
    scratch=$(mktemp -d /tmp/stampkin-wayland.XXXXXX)
    local runtime="$scratch/runtime"
    mkdir -m 0700 "$runtime"
    # Our own configuration, readable by the compositor's user.
    cp "$(dirname "$0")/desktop-sway.conf" "$scratch/config"
    chmod 0755 "$scratch"
    chmod 0644 "$scratch/config"
    ((EUID == 0)) && chown "$compositor_user:" "$runtime"

    (cd / && exec "${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" \
        XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 sway --config "$scratch/config" >"$scratch/sway.log" 2>&1) &
    pids+=($!)
    local sway_pid=$!
    local socket= ipc=
    for _ in $(seq 100); do
        if ! kill -0 "$sway_pid" 2>/dev/null; then
            break
        fi
        socket=$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
        ipc=$(find "$runtime" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n 1)
        if [[ -n "$socket" && -n "$ipc" ]] && SWAYSOCK="$ipc" swaymsg -t get_outputs >/dev/null 2>&1; then
            break
        fi
        socket= ipc=
        sleep 0.1
    done
    if [[ -z "$socket" ]]; then
        echo "desktop.sh: sway did not start:" >&2
        cat "$scratch/sway.log" >&2
        exit 1
    fi
    export WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc"
    unset DISPLAY

    # The keyboard that stays attached; a new one each ten minutes.
    (
        trap 'kill "$child" 2>/dev/null; exit 0' TERM
        child=
        while :; do
            wtype -s 600000 &
            child=$!
            wait "$child" || sleep 1
        done
    ) &
    pids+=($!)
    # Attached once the seat has a keyboard.
    for _ in $(seq 100); do
        swaymsg -t get_inputs 2>/dev/null | grep -q '"type": "keyboard"' && break
        sleep 0.1
    done
    export QT_QPA_PLATFORM=wayland
}

"start_$platform"
export STAMPKIN_DESKTOP="$platform"
"$@"
