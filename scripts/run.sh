#!/usr/bin/env bash
# Starts Tandry from the build folder.
set -euo pipefail
build=${1:-build}
program="$build/bin/Tandry"
if [ ! -x "$program" ]; then
    echo "Tandry is not built yet: the main window has not landed. The libraries and tests are built; run 'make test'."
    exit 0
fi
exec "$program"
