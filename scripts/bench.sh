#!/usr/bin/env bash
# Runs every benchmark program of the build; each prints `name: value` lines.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
benches=("$build"/bench/bench_*)
if [ ${#benches[@]} -eq 0 ]; then
    echo "No benchmark is built yet."
    exit 0
fi
for b in "${benches[@]}"; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
