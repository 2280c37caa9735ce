#!/usr/bin/env bash
# Builds and runs the series benchmark: tick timing against a repeating Qt timer, memory and file
# descriptors over 5,000 frames, and the film of 100 pictures against ffmpeg. About twelve minutes.
# Installs its peers first (ffmpeg, and ImageMagick for the pictures of the film, made as the film
# writer's benchmark makes them). Arguments choose parts: timing, endurance, film.
set -euo pipefail
cd "$(dirname "$0")/../.."

peers=(ffmpeg imagemagick)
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

build=build-series-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSHUTTERHAND_BENCH=ON -DSHUTTERHAND_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target bench_series
# 100 pictures of 3008 x 2000: a sample scaled up with noise, so that they cost as much to decode as
# camera pictures. /usr/bin/convert is ImageMagick's own, not a stand-in.
data="$build/bench-data"
mkdir -p "$data/film"
if [ ! -f "$data/film/pic_099.jpg" ]; then
    /usr/bin/convert tests/exif/data/landscape_3.jpg -resize '3008x2000!' -attenuate 0.5 +noise Gaussian \
        -quality 92 "$data/film_source.jpg"
    for i in $(seq -f '%03g' 0 99); do cp "$data/film_source.jpg" "$data/film/pic_$i.jpg"; done
fi
"$build/bench/series/bench_series" "$data" "$@"
