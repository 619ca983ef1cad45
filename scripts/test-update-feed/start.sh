#!/usr/bin/env bash
# Starts a throw-away HTTPS update feed on 127.0.0.1 for tests, entirely under one folder: a fresh
# self-signed certificate for IP 127.0.0.1 (its own CA file) and server.py serving <dir>/files.
#
#   scripts/test-update-feed/start.sh <empty-dir>
# prints TQ_FEED_PORT=..., TQ_FEED_PID=... and TQ_FEED_CA=... one per line.
# Stop it with scripts/test-update-feed/stop.sh <dir>.
set -euo pipefail

dir=${1:?usage: start.sh <dir>}
mkdir -p "$dir/files"
dir=$(cd "$dir" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>/dev/null

# The files exist before the server starts: its redirections are opened in the background job,
# and the first look for the listening line may come before they are.
: >"$dir/server.out"
: >"$dir/server.err"
python3 "$here/server.py" "$dir" >"$dir/server.out" 2>"$dir/server.err" </dev/null &
pid=$!
echo "$pid" >"$dir/server.pid"

# Wait for the listening line (or the server's end).
port=""
for _ in $(seq 1 200); do
  port=$(sed -n 's/^port=//p' "$dir/server.out")
  [[ -n $port ]] && break
  kill -0 "$pid" 2>/dev/null || { cat "$dir/server.err" >&2; exit 1; }
  sleep 0.05
done
[[ -n $port ]] || { echo "the update feed did not start" >&2; kill "$pid"; exit 1; }

echo "TQ_FEED_PORT=$port"
echo "TQ_FEED_PID=$pid"
echo "TQ_FEED_CA=$dir/cert.pem"
