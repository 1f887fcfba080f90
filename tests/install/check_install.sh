#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed quorin
# from another folder with a fresh home: it must find its library and its
# species file from its own path, with no variable pointing at them.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# Ended by CTest's hang guard: the EXIT trap still ends quorin.
trap 'exit 1' TERM INT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for entry in quorin NorqRemoteSwitcher QuorinDemo; do
  grep -qx "Exec=\"$prefix/bin/$entry\"" "$prefix/share/applications/$entry.desktop" \
    || { echo "the menu entry of $entry does not start $prefix/bin/$entry" >&2; exit 1; }
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$entry.svg" ] || { echo "no icon for $entry" >&2; exit 1; }
done

mkdir "$work/home" "$work/elsewhere"
cd "$work/elsewhere"
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DOCUMENTS_DIR -u ZELBEX_DEVICE_LIST \
  -u LD_LIBRARY_PATH HOME="$work/home" QT_QPA_PLATFORM=offscreen "$prefix/bin/quorin" &
pid=$!

# The view says which species file it found once it is up; a library that
# fails to load is logged before its message box. CTest's time-out guards
# against a hang.
logs=$work/home/Documents/Norq_Logs
started='Species and breeds from|was not found in|could not be loaded'
until grep -qsE "$started" "$logs"/Quorin_*.Log; do
  kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=; echo "quorin ended before its view came up" >&2; exit 1; }
  sleep 0.2
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
cat "$logs"/Quorin_*.Log
[ "$status" -eq 0 ] || { echo "quorin ended with status $status on SIGTERM" >&2; exit 1; }
grep -qF "Loaded the Bluetooth support library $prefix/lib" "$logs"/Quorin_*.Log \
  || { echo "the installed library was not loaded" >&2; exit 1; }
grep -qF "Species and breeds from $prefix/share/quorin/Species&Breeds.txt" "$logs"/Quorin_*.Log \
  || { echo "the installed species file was not read" >&2; exit 1; }
echo "installed quorin found its library and species file"
