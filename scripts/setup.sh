#!/usr/bin/env bash
# Installs what the build and the tests need and is quiet when nothing is missing:
# the Debian packages listed beside this script, then the web UI's pinned npm packages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

wanted=$(grep -Ev '^\s*(#|$)' "$here/debian-packages.txt")
missing=()
for pkg in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    # node and npm may come from elsewhere on a developer's machine; a working pair is enough.
    if [[ $pkg == nodejs && -x "$(command -v node)" ]] || [[ $pkg == npm && -x "$(command -v npm)" ]]; then
      continue
    fi
    missing+=("$pkg")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
stamp="$root/web/node_modules/.tallyquill-lock"
if [[ ! -f $stamp ]] || ! cmp -s "$root/web/package-lock.json" "$stamp"; then
  echo "setup: npm ci"
  (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$root/web/package-lock.json" "$stamp"
fi
