#!/usr/bin/env bash
# Runs every benchmark program of the build; each prints `name: value` lines.
#
# The figures named *_x11_* and the live views are measured on the X11
# platform, as a user meets Tandry: on an Xvfb server of 1920 x 1080 started
# here (so a machine without a display runs them too, and a desktop's own
# display is left alone). The load average is printed beside them, since
# every figure depends on it.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
benches=("$build"/bench/bench_*)
if [ ${#benches[@]} -eq 0 ]; then
    echo "No benchmark is built yet."
    exit 0
fi

xvfb_pid=""
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "${xvfb_dir:-}"
}
trap stop_xvfb EXIT

# Xvfb picks a free display number itself and writes it to the descriptor.
start_xvfb() {
    command -v Xvfb >/dev/null || return 1
    xvfb_dir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp 3>"$xvfb_dir/display" 2>"$xvfb_dir/log" &
    xvfb_pid=$!
    local waited=0
    until [ -s "$xvfb_dir/display" ]; do
        if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$waited" -ge 300 ]; then
            echo "bench.sh: Xvfb did not start:" >&2
            cat "$xvfb_dir/log" >&2
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n1 "$xvfb_dir/display")"
}

unset WAYLAND_DISPLAY
if ! start_xvfb; then
    unset DISPLAY
    echo "bench.sh: no Xvfb (Debian package xvfb): the X11 figures are left out." >&2
fi

echo "load_average_1min: $(cut -d' ' -f1 /proc/loadavg)"
for b in "${benches[@]}"; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    name=$(basename "$b")
    echo "== $name"
    if [ "$name" = bench_keytest_view ]; then
        # Both platforms; the figures name the one they were measured on.
        QT_QPA_PLATFORM=offscreen "$b"
        if [ -n "${DISPLAY:-}" ]; then
            QT_QPA_PLATFORM=xcb "$b"
        fi
    else
        "$b"
    fi
done
echo "load_average_1min: $(cut -d' ' -f1 /proc/loadavg)"
