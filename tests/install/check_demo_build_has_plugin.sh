#!/usr/bin/env bash
# scripts/run-quorin.sh builds only some targets: what it builds must make
# the Bluetooth support library that quorin loads, or a fresh build starts
# quorin without it. Asked of the build's own ninja graph, which changes
# nothing in the build folder.
# Usage: check_demo_build_has_plugin.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
[ -f "$build/build.ninja" ] || { echo "not a Ninja build: nothing to ask"; exit 77; }
targets=$(sed -n 's/^cmake --build .* --target \(.*\)$/\1/p' "$source/scripts/run-quorin.sh")
[ -n "$targets" ] || { echo "run-quorin.sh names no target" >&2; exit 1; }
# The whole list first: grep -q would end ninja early, a failure under pipefail.
# shellcheck disable=SC2086  # the targets are words
inputs=$(ninja -C "$build" -t inputs $targets)
if grep -qx 'libzelbex.so' <<<"$inputs"; then
  echo "run-quorin.sh builds libzelbex.so with: $targets"
else
  echo "run-quorin.sh builds $targets, which does not make libzelbex.so" >&2
  exit 1
fi
