#!/usr/bin/env bash
# Stops the update feed start.sh started in <dir>.
set -euo pipefail
dir=${1:?usage: stop.sh <dir>}
if [[ -f $dir/server.pid ]]; then
  kill "$(cat "$dir/server.pid")" 2>/dev/null || true
  rm -f "$dir/server.pid"
fi
