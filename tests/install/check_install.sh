#!/usr/bin/env bash
# Installs the build into a fresh prefix whose name holds a space, starts the
# installed quorin from another folder with a fresh home (it must find its
# plug-in and its species file from its own path, with no variable pointing
# at them), then uninstalls: nothing of the install may be left, and the
# user's own install record in the build folder is as it was.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
pid=
# The install writes its record into the build folder: the user's own is
# put back however the test ends.
records=(install_manifest.txt install_folders.txt)
mkdir "$work/saved"
for record in "${records[@]}"; do
  if [ -e "$build/$record" ]; then cp -p "$build/$record" "$work/saved/$record"; fi
done
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  for record in "${records[@]}"; do
    if [ -e "$work/saved/$record" ]; then cp -p "$work/saved/$record" "$build/$record"; else rm -f "$build/$record"; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
# Ended by CTest's hang guard: the EXIT trap still ends quorin.
trap 'exit 1' TERM INT
fail() { echo "$*" >&2; exit 1; }

prefix="$work/a prefix/quorin"
cmake --install "$build" --prefix "$prefix" >/dev/null
for entry in quorin NorqRemoteSwitcher QuorinDemo; do
  desktop="$prefix/share/applications/$entry.desktop"
  grep -qx "Exec=\"$prefix/bin/$entry\"" "$desktop" || fail "the menu entry of $entry does not start $prefix/bin/$entry"
  # What the entry starts is there: the launchers lie beside quorin.
  program=$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$desktop")
  [ -f "$program" ] && [ -x "$program" ] || fail "the menu entry of $entry starts $program, which is no program"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$entry.svg" ] || fail "no icon for $entry"
done
# The plug-in is quorin's alone: out of the linker's search path.
[ -f "$prefix/lib/quorin/libzelbex.so" ] || fail "libzelbex.so is not in lib/quorin"
[ ! -e "$prefix/lib/libzelbex.so" ] || fail "libzelbex.so lies in the public lib/"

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
  kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=; fail "quorin ended before its view came up"; }
  sleep 0.2
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
cat "$logs"/Quorin_*.Log
[ "$status" -eq 0 ] || fail "quorin ended with status $status on SIGTERM"
grep -qF "Loaded the Bluetooth support library $prefix/lib/quorin/libzelbex.so" "$logs"/Quorin_*.Log \
  || fail "the installed library was not loaded"
grep -qF "Species and breeds from $prefix/share/quorin/Species&Breeds.txt" "$logs"/Quorin_*.Log \
  || fail "the installed species file was not read"
echo "installed quorin found its library and species file"

# The uninstall the README gives (the build's uninstall target runs this
# script) leaves nothing of the install, the folders it made included.
cd "$work"
cmake -DQUORIN_BUILD_DIR="$build" -P "$source/cmake/Uninstall.cmake" >/dev/null
if [ -e "$work/a prefix" ]; then
  find "$work/a prefix" >&2
  fail "the uninstall left the above behind"
fi
echo "the uninstall removed every file and folder of the install"
