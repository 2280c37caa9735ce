#!/usr/bin/env bash
# The web gallery side by side with nginx, in one run, on loopback: wrk (1 thread, 2 connections,
# 10 seconds per figure, in alternating rounds) against nginx (one worker, started and stopped here) and against
# shutterhand-tool serve on the same files. Prints requests per second, the ratios, the peak resident
# size of the gallery while it streams a 20 MB picture, and the time of the first gallery request after
# 100 new 24-megapixel pictures on both cores beside the same on one core. Installs its peers (wrk,
# nginx-light, ImageMagick) first. Set DURATION to measure longer or shorter than 10 s.
set -euo pipefail
cd "$(dirname "$0")/../.."
checkout=$PWD

peers=(wrk nginx-light imagemagick curl)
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

build=build-web-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSHUTTERHAND_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target shutterhand-tool >/dev/null

duration=${DURATION:-10}
work=$(mktemp -d /tmp/shutterhand-web-bench.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

port_nginx=18480
port_gallery=18481

# The program folder as the install step lays it out, with only the tool built.
stage() { # folder
    mkdir -p "$1"/{logs,tmp,series}
    cp -r delivery/. "$1/"
    cp "$build/src/tool/shutterhand-tool" "$1/"
    printf '127.0.0.1:%s\r\n' "$port_gallery" >"$1/data/httpbindings.dat"
}
folder="$work/gallery"
stage "$folder"
www="$folder/www"

# The files: a 20 KB file, a 20 MB picture (noise compresses badly, as a camera's picture does), and 500
# pictures with their thumbnails for the gallery page.
head -c 20480 /dev/urandom >"$www/file20k.jpg"
/usr/bin/convert -size 4000x3000 xc:gray +noise Random -quality 97 "$www/picture20m.jpg"
truncate -s 20M "$www/picture20m.jpg"
mkdir -p "$work/pictures"
for i in $(seq 1 500); do cp tests/exif/data/olympus-c960.jpg "$www/${i}_Image.jpg"; done

cat >"$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
$( [ "$(id -u)" -eq 0 ] && echo "user root;" )
events { worker_connections 256; }
http {
    include /etc/nginx/mime.types;
    access_log $work/nginx-access.log;
    sendfile on;
    keepalive_requests 1000000;
    server {
        listen 127.0.0.1:$port_nginx;
        root $www;
        location = / { try_files /gallery-page.html =404; }
    }
}
CONF
/usr/sbin/nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)

start_gallery() { # [taskset arguments...]
    "$@" "$folder/shutterhand-tool" serve >"$work/serve.out" 2>"$work/serve.err" &
    gallery_pid=$!
    pids+=("$gallery_pid")
    for _ in $(seq 100); do
        grep -q "Serving the gallery" "$work/serve.out" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "shutterhand-tool serve did not start:" >&2
    cat "$work/serve.err" >&2
    exit 1
}
stop_gallery() {
    kill -TERM "$gallery_pid"
    wait "$gallery_pid" || true
}
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port_nginx/file20k.jpg" && break; sleep 0.1; done

rps() { # url [seconds]
    wrk -t1 -c2 -d"${2:-$duration}s" "$1" | awk '/Requests\/sec/ { print $2 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# The machine's speed drifts by a factor of several within seconds when it is shared, so the two servers
# take turns: five rounds of a fifth of the duration each, and the median of each side's rounds.
rounds=5
side_by_side() { # nginx-url gallery-url -> sets $nginx_rps and $gallery_rps
    local slice=$(( duration / rounds > 0 ? duration / rounds : 1 )) a=() b=()
    for _ in $(seq "$rounds"); do
        a+=("$(rps "$1" "$slice")")
        b+=("$(rps "$2" "$slice")")
    done
    nginx_rps=$(printf '%s\n' "${a[@]}" | median)
    gallery_rps=$(printf '%s\n' "${b[@]}" | median)
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
peak_kib() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }

echo "wrk, 1 thread, 2 connections, ${duration} s per figure ($rounds alternating rounds, medians); nginx $(/usr/sbin/nginx -v 2>&1 | sed 's/.*\///'), one worker"
echo

start_gallery
# The first request makes the 500 thumbnails and reads the EXIF blocks; the figures are of later ones.
curl -s -o "$www/gallery-page.html" "http://127.0.0.1:$port_gallery/index.html"

side_by_side "http://127.0.0.1:$port_nginx/file20k.jpg" "http://127.0.0.1:$port_gallery/file20k.jpg"
nginx_small=$nginx_rps
gallery_small=$gallery_rps
echo "20 KB file:            nginx $nginx_small req/s, gallery $gallery_small req/s, ratio $(ratio "$gallery_small" "$nginx_small") (target at least 0.50)"

side_by_side "http://127.0.0.1:$port_nginx/" "http://127.0.0.1:$port_gallery/index.html"
nginx_page=$nginx_rps
gallery_page=$gallery_rps
echo "page of 500 pictures: nginx (the same page as a file) $nginx_page req/s, gallery $gallery_page req/s (target at least 500), ratio $(ratio "$gallery_page" "$nginx_page")"

before=$(peak_kib "$gallery_pid")
side_by_side "http://127.0.0.1:$port_nginx/picture20m.jpg" "http://127.0.0.1:$port_gallery/picture20m.jpg"
nginx_big=$nginx_rps
gallery_big=$gallery_rps
after=$(peak_kib "$gallery_pid")
echo "20 MB picture:        nginx $nginx_big req/s, gallery $gallery_big req/s, ratio $(ratio "$gallery_big" "$nginx_big"); gallery peak resident size $((before / 1024)) MiB before, $((after / 1024)) MiB after streaming"
stop_gallery

# The same page with a small action bound to WebserverIndexrequest.
cat >"$folder/Events/Seitenabruf.evn" <<'ACTION'
<?xml version="1.0" encoding="UTF-8"?>
<xml>
<name><![CDATA[Seitenabruf]]></name>
<description><![CDATA[Zählt die Abrufe der Galerie.]]></description>
<code><![CDATA[var
  Abrufe: Integer;
begin
  Abrufe := StrToIntDef(Application.Config.Vars.GetValueByName('Seitenabrufe'), 0) + 1;
  Application.Config.Vars.SetValueByName('Seitenabrufe', IntToStr(Abrufe));
end.]]></code>
</xml>
ACTION
sed -i 's|^WebserverIndexrequest/:/Event/:/.*|WebserverIndexrequest/:/Event/:/Seitenabruf.evn\r|' "$folder/data/var.dat"
"$folder/shutterhand-tool" script check "$folder/Events/Seitenabruf.evn"
start_gallery
curl -s -o /dev/null "http://127.0.0.1:$port_gallery/index.html"
gallery_action=$(rps "http://127.0.0.1:$port_gallery/index.html")
echo "page with an action:  gallery $gallery_action req/s (target at least 300), ratio to nginx's page $(ratio "$gallery_action" "$nginx_page")"
stop_gallery
sed -i 's|^WebserverIndexrequest/:/Event/:/.*|WebserverIndexrequest/:/Event/:/\r|' "$folder/data/var.dat"

# The first request after 100 new 24-megapixel pictures, on both cores and on one.
/usr/bin/convert tests/exif/data/landscape_3.jpg -resize '6000x4000!' -attenuate 0.5 +noise Gaussian -quality 92 \
    "$work/photo_24mp.jpg"
first_request() { # [taskset arguments...]
    rm -f "$www"/*.jpg
    for i in $(seq 1 100); do cp "$work/photo_24mp.jpg" "$www/${i}_Image.jpg"; done
    start_gallery "$@"
    curl -s -o /dev/null -w '%{time_total}' "http://127.0.0.1:$port_gallery/index.html"
    stop_gallery
}
both=$(first_request)
one=$(first_request taskset -c 0)
echo "first page after 100 new 24 MP pictures: $both s on $(nproc) cores, $one s on one core, speed-up $(ratio "$one" "$both")"
