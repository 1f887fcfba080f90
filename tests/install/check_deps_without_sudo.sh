#!/usr/bin/env bash
# scripts/install-deps.sh for an ordinary user without sudo: it installs
# nothing, prints the one apt-get line an administrator must run (every
# missing package on it) and fails. The system's tools are stood in for.
# Usage: check_deps_without_sudo.sh SOURCE_DIR
set -euo pipefail
source=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
fail() { echo "$*" >&2; exit 1; }

# An ordinary user; two packages are missing; any install is noted.
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 || exec %s "$@"\n' "$(command -v id)" > "$stubs/id"
printf '#!/bin/sh\nfor p; do :; done\ncase "$p" in cmake|qt6-base-dev) echo "deinstall ok config-files";; *) echo "install ok installed";; esac\n' \
  > "$stubs/dpkg-query"
printf '#!/bin/sh\ntouch "%s/installed"\n' "$stubs" > "$stubs/apt-get"
chmod +x "$stubs/id" "$stubs/dpkg-query" "$stubs/apt-get"
ln -s "$(command -v grep)" "$stubs/grep"
ln -s "$(command -v touch)" "$stubs/touch"

status=0
output=$(env PATH="$stubs" "$(command -v bash)" "$source/scripts/install-deps.sh" 2>&1) || status=$?
echo "$output"
[ "$status" -ne 0 ] || fail "it ended with success though nothing was installed"
[ ! -e "$stubs/installed" ] || fail "it ran apt-get without the rights to"
lines=$(grep -c '^apt-get install ' <<<"$output" || true)
[ "$lines" -eq 1 ] || fail "$lines apt-get lines, not one"
grep -qx 'apt-get install --no-install-recommends cmake qt6-base-dev' <<<"$output" \
  || fail "the apt-get line does not name exactly the missing packages"
echo "without sudo the script says what an administrator must run"
