#!/usr/bin/env bash
# Stops the private CUPS server started by start.sh in <dir> and removes the folder.
set -euo pipefail
dir=${1:?usage: stop.sh <dir>}
if [[ -f $dir/cupsd.pid ]]; then
  pid=$(cat "$dir/cupsd.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$pid" 2>/dev/null || true
fi
rm -rf "$dir"
