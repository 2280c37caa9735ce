#!/usr/bin/env bash
# Builds and runs the live view benchmark (about half a minute): the main window on Qt's offscreen
# platform with the simulated camera. Needs no peers beyond the build's own packages.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-camera-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSHUTTERHAND_BENCH=ON -DSHUTTERHAND_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target bench_live_view
QT_QPA_PLATFORM=offscreen "$build/bench/camera/bench_live_view" "$@"
