#!/usr/bin/env bash
# quorin with "WinBluetooth" on, as a user starts it: without a device list
# the log names the list it looked for; with a list that offers no remote
# it names each line passed over and why. The device dialog then waits for
# the user; the test ends quorin by its id.
# Usage: check_device_list_log.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT
fail() { echo "$*" >&2; exit 1; }

# Runs quorin in a fresh home until its log holds the line `wanted` (the
# time-out of CTest guards against a hang), then ends it.
expect_line() {
  local home=$1 wanted=$2
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DOCUMENTS_DIR -u ZELBEX_DEVICE_LIST \
    HOME="$home" QT_QPA_PLATFORM=offscreen "$build/quorin" >/dev/null 2>&1 &
  pid=$!
  until grep -qsF -- "$wanted" "$home"/Documents/Norq_Logs/Quorin_*.Log; do
    kill -0 "$pid" 2>/dev/null || { pid=; cat "$home"/Documents/Norq_Logs/Quorin_*.Log >&2 || true; fail "quorin ended without logging: $wanted"; }
    sleep 0.2
  done
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

settings() {
  mkdir -p "$1/.config/Norq Technology"
  printf '[Defaults]\nValues\\PortNum=5\nValues\\WinBluetooth=1\n' > "$1/.config/Norq Technology/quorin.conf"
}

home=$work/no-list
settings "$home"
list="$home/.config/Norq Technology/zelbex-devices.txt"
expect_line "$home" "found no radio: its device list $list (ZELBEX_DEVICE_LIST, else the settings folder) is missing."

home=$work/no-remote
settings "$home"
list="$home/.config/Norq Technology/zelbex-devices.txt"
printf '# paired\nHeadset,3\nNorq-SL 0042\nNorq-SL 0043,x\n' > "$list"
expect_line "$home" "offers no remote: no line of its device list $list"
for line in "line 2 \"Headset,3\" is not offered: the name does not begin with \"Norq-\"." \
            "line 3 \"Norq-SL 0042\" is not offered: no comma before the port (name,port)." \
            "line 4 \"Norq-SL 0043,x\" is not offered: \"x\" is no COM port number of 1 or more."; do
  grep -qsF -- "$list, $line" "$home"/Documents/Norq_Logs/Quorin_*.Log || fail "not logged: $line"
done
echo "the device list's absence and its passed-over lines are logged"
