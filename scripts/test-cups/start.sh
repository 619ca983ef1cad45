#!/usr/bin/env bash
# Starts a private CUPS server for print tests, entirely under one temporary folder:
# its own configuration, socket, spool and logs, and a queue "Q" whose backend saves every job
# as <dir>/jobs/<job-id>.pdf (a job of several documents also as each document, see save-backend.sh).
# Nothing of the machine's own CUPS is read or changed.
#
#   scripts/test-cups/start.sh <empty-dir> [multiple-operation-timeout-seconds]
# The second argument shortens how long cupsd holds a job that has not had its last document
# (MultipleOperationTimeout, 900 s by default) before it prints what it has.
# prints the variables a client needs (CUPS_SERVER=..., TQ_CUPS_PID=...) one per line.
# Stop it with scripts/test-cups/stop.sh <dir>.
set -euo pipefail

dir=${1:?usage: start.sh <dir> [multiple-operation-timeout-seconds]}
mot=${2:-}
if [[ -n $mot && ! $mot =~ ^[0-9]+$ ]]; then
  echo "start.sh: the timeout must be whole seconds" >&2
  exit 1
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A job of several documents reaches the backend through a filter that cupsd runs as the
# unprivileged user "lp", reading the spooled documents under <dir>: every folder above <dir> must
# let other users pass (a folder from mktemp -d or mkdtemp does not until chmod o+x).
up=$dir
while [[ $up != / ]]; do
  up=$(dirname "$up")
  mode=$(stat -c %A "$up")
  if [[ ${mode: -1} != [xt] ]]; then
    echo "start.sh: $up does not let other users pass (chmod o+x it): cupsd's filters run as lp" >&2
    exit 1
  fi
done

mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,jobs,home,bin/backend}
chmod 0755 "$dir" "$dir"/jobs
# cupsd looks for its helpers under ServerBin: borrow the system's, add our backend.
ln -sfn /usr/lib/cups/daemon "$dir/bin/daemon"
ln -sfn /usr/lib/cups/filter "$dir/bin/filter"
ln -sfn /usr/lib/cups/notifier "$dir/bin/notifier"
sed "s|@JOBS@|$dir/jobs|" "$here/save-backend.sh" >"$dir/bin/backend/tqsave"
# A backend readable only by its owner runs with the server's own rights (it writes into jobs/).
chmod 0700 "$dir/bin/backend/tqsave"

socket="$dir/cups.sock"
cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin $dir/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
ConfigFilePerm 0644
LogFilePerm 0644
CONF
cat >"$dir/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
Browsing No
WebInterface No
${mot:+MultipleOperationTimeout $mot}
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF

export CUPS_SERVER="$socket" HOME="$dir/home"
unset CUPS_USER || true
/usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
  </dev/null >>"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"

for _ in $(seq 1 100); do
  [[ -S $socket ]] && lpstat -r >/dev/null 2>&1 && break
  sleep 0.05
done
if ! lpstat -r >/dev/null 2>&1; then
  echo "start.sh: cupsd did not come up; see $dir/log" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
  exit 1
fi

# lpadmin warns that raw queues are deprecated; show its output only when it fails.
for args in "-p Q -E -v tqsave:/ -m raw" "-d Q"; do
  # shellcheck disable=SC2086
  if ! out=$(lpadmin $args 2>&1); then
    echo "start.sh: lpadmin $args: $out" >&2
    kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
    exit 1
  fi
done

echo "CUPS_SERVER=$socket"
echo "TQ_CUPS_JOBS=$dir/jobs"
echo "TQ_CUPS_PID=$(cat "$dir/cupsd.pid")"
