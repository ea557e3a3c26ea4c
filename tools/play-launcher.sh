#!/bin/sh
# Plays the launcher end to end on this machine: an update server and the test game servers on
# loopback, then Brakkel in a fresh copy of the installation. The launcher shows the notice page,
# installs the sample patch, lists the servers and, on start, hands over to the client.
#
#   tools/play-launcher.sh [BUILD_DIR] [vd_testserver options...]     (BUILD_DIR defaults to build/)
#
# The update server listens where the build's VD_UPDATE_HOST says (127.0.0.1:8080 by default) and serves
# <BUILD>/play-update/update/: "patch1.txt", the archive "2.patch" made by udtmake, and the notice page of
# tools/play-notice/ ("notice.html" with its pictures, made by pictures.py, and a link to "news.html" on the
# same server, which opens in the launcher, and one to another host, which opens in the desktop's browser).
# The test servers are <BUILD>/tools/vd_testserver on 127.0.0.1 and their default ports (7999, 8199),
# the client's; options after BUILD_DIR go to it (e.g. --script FILE, see tools/testserver/ServerScript.h).
# The installation copy is <BUILD>/play; PLAY_IN_STAGE=1 runs in <BUILD>/stage itself instead.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then build=$(cd "$1" && pwd); shift; fi
stage=$build/stage
for f in "$stage/Brakkel" "$build/tools/vd_testserver" "$build/tools/udt/udtmake" "$build/CMakeCache.txt"; do
  [ -e "$f" ] || { echo "play-launcher: $f is missing; build first (./build.sh)" >&2; exit 1; }
done

host=$(sed -n 's/^VD_UPDATE_HOST:[A-Z]*=//p' "$build/CMakeCache.txt")
# The local update server speaks plain http only.
case "$host" in
  [Hh][Tt][Tt][Pp][Ss]://*) echo "play-launcher: the local update server has no https; build with an http VD_UPDATE_HOST" >&2; exit 1 ;;
  [Hh][Tt][Tt][Pp]://*) host=${host#*://} ;;
esac
host=${host%/}
case "$host" in
  *:*) address=${host%:*}; port=${host##*:} ;;
  *) address=$host; port=80 ;;
esac

if [ "${PLAY_IN_STAGE:-0}" = 1 ]; then
  install=$stage
else
  install=$build/play
  rm -rf "$install"
  cp -a "$stage" "$install"
  rm -f "$install/Version.dat" "$install/errlog.txt" "$install/si.tmp"
fi

# The update server's files: version 2 delivers a text file into the installation.
www=$build/play-update
rm -rf "$www"
mkdir -p "$www/update"
cat >"$www/readme.txt" <<'TEXT'
Patched by the local update server (version 2): this file came in "2.patch".
TEXT
"$build/tools/udt/udtmake" --method 4 "$www/update/2.patch" Patch/readme.txt="$www/readme.txt"
echo "2 $(wc -c <"$www/update/2.patch")" >"$www/update/patch1.txt"
cp "$here/tools/play-notice/notice.html" "$here/tools/play-notice/news.html" "$www/update/"
python3 "$here/tools/play-notice/pictures.py" "$www/update"

pids=
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

python3 -m http.server --bind "$address" --directory "$www" "$port" >"$build/play-update.log" 2>&1 &
pids="$pids $!"
"$build/tools/vd_testserver" --address 127.0.0.1 "$@" >"$build/play-testserver.log" 2>&1 &
pids="$pids $!"

# Both listening before the launcher asks.
i=0
until python3 -c "import socket,sys; socket.create_connection(('$address', $port), 1)" 2>/dev/null &&
      grep -q '^game port' "$build/play-testserver.log" 2>/dev/null; do
  i=$((i + 1))
  if [ $i -gt 50 ]; then
    echo "play-launcher: the servers did not start; see $build/play-update.log and $build/play-testserver.log" >&2
    exit 1
  fi
  sleep 0.1
done
echo "update server: http://$host/update/    test servers: $(tr '\n' ' ' <"$build/play-testserver.log")"
echo "installation: $install"

(cd "$install" && ./Brakkel)

# The launcher has ended; a client it started runs on its own: keep the servers until it ends.
client=$(readlink -f "$install/VorlaneDararo")
for proc in /proc/[0-9]*; do
  if [ "$(readlink "$proc/exe" 2>/dev/null)" = "$client" ]; then
    echo "the client runs (process ${proc#/proc/}); the servers stay until it ends"
    while [ -e "$proc" ] && ! grep -q '^State:[[:space:]]*Z' "$proc/status" 2>/dev/null; do sleep 0.5; done
  fi
done
