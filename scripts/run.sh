#!/usr/bin/env bash
# Starts Tandry from the build folder (`make run`).
#
# With no keyboard (USB 1c4f:ee88) plugged in, Tandry runs against the
# simulated keyboard of tools/simkbd. With no display it runs under Xvfb for
# a few seconds, writes a picture of its window to <build>/screenshot.png and
# ends.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
program="$build/bin/Tandry"
simkbd="$build/simkbd"
vendor=1C4F
product=EE88

if [ ! -x "$program" ]; then
    echo "run.sh: $program is missing; build first (make build)." >&2
    exit 1
fi

# The keyboard's hidraw nodes, from the ids the kernel reports for each.
keyboard_nodes() {
    local uevent
    for uevent in /sys/class/hidraw/hidraw*/device/uevent; do
        [ -r "$uevent" ] || continue
        if grep -qi "^HID_ID=[0-9A-F]*:0000${vendor}:0000${product}\$" "$uevent"; then
            basename "$(dirname "$(dirname "$uevent")")"
        fi
    done
}

nodes=$(keyboard_nodes)
if [ -n "$nodes" ]; then
    echo "Keyboard found ($(echo $nodes)): Tandry talks to it."
    for node in $nodes; do
        if [ ! -r "/dev/$node" ] || [ ! -w "/dev/$node" ]; then
            echo "Note: /dev/$node is not open to you; install the udev rule (README, \"A real keyboard\")."
        fi
    done
else
    if [ ! -e "$simkbd/libhidapi-hidraw.so.0" ]; then
        echo "run.sh: no keyboard plugged in and no simulated keyboard in $simkbd." >&2
        exit 1
    fi
    echo "No keyboard with USB id ${vendor,,}:${product,,} is plugged in:"
    echo "Tandry runs against the simulated keyboard (tools/simkbd)."
    export LD_LIBRARY_PATH="$simkbd${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    # udev does not see the simulated keyboard: Tandry lists devices instead.
    export TANDRY_DEVICE_POLL=1
fi

# Settings, profiles and pictures are found in the working directory.
cd "$build/bin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec ./Tandry
fi

if ! command -v xvfb-run >/dev/null; then
    echo "run.sh: no display and no xvfb-run (Debian package xvfb)." >&2
    exit 1
fi
# A second Tandry would only show its notice, which nobody could close here.
if pgrep -u "$(id -u)" -x Tandry >/dev/null; then
    echo "run.sh: Tandry is already running for this user; close it first." >&2
    exit 1
fi
# Without a desktop session nobody set the runtime folder; Qt would fall back
# to the same one with a warning.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="/tmp/runtime-$(id -un)"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
shot="$build/screenshot.png"
rm -f "$shot"
echo "No display: Tandry runs under Xvfb and its window is saved to $shot."
TANDRY_SCREENSHOT="$shot" TANDRY_SCREENSHOT_DELAY_MS="${TANDRY_SCREENSHOT_DELAY_MS:-4000}" \
    xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" ./Tandry
