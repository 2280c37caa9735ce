#!/usr/bin/env bash
# Builds and runs the FTP push benchmark: 100 pictures of 3 MB pushed to a loopback pyftpdlib server by
# our push and by curl -T in the same run, with the ratio and the UI thread's longest pause.
set -euo pipefail
cd "$(dirname "$0")/../.."

peers=(python3-pyftpdlib curl)
missing=()
for p in "${peers[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=build-ftp-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSHUTTERHAND_BENCH=ON -DSHUTTERHAND_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target bench_ftp_push

# The pictures: 100 files of 3 MB that do not compress, each different.
data="$build/bench-data/pictures"
mkdir -p "$data"
if [ "$(ls "$data" | wc -l)" -ne 100 ]; then
    for i in $(seq -f '%03g' 0 99); do head -c 3145728 /dev/urandom > "$data/pic_$i.jpg"; done
fi

"$build/bench/ftp/bench_ftp_push" tests/ftp/ftp_server.py "$data"
