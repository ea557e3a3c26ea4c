#!/usr/bin/env bash
# Plays the client on this machine: the login and game test servers on 127.0.0.1 (ports 7999 and 8199,
# the client's) and the client from the build's installation, in a window. Any account and password
# log in, two characters are listed (the second, Brenna, a beginner whom the spirit guide follows), and
# creating, deleting and entering work. An entered character
# arrives in the town (map 1, on the road just south of its square, with the well, the lamps and the
# houses about), walking three cells a second; three other characters walk about near it, and now and
# then one leaves and comes back elsewhere, and one keeps its shop wherever it goes; the NPCs south of the
# square sell their wares and keep the storage. A click on the ground walks there, and
# the client reports each new cell to the server. The game screen fills from the server's first
# messages (values, inventory, friends, pet, NPC links, chat lines, rain); items lie beside the start to
# be picked up; chat comes back on its channel; a walker selected with a click trades (Trade on the menu
# bar); the wolves at the town's southern edge can be fought (second button) and strike back.
#
#   tools/play-local.sh [BUILD_DIR] [vd_testserver options...]
#
# BUILD_DIR defaults to build/. Options go to the test server, e.g. --script FILE for another
# conversation or world (see tools/testserver/ServerScript.h: "world walkers 8", "world start X Y", ...)
# or --no-world for none. The server prints its world and each request it receives (a login shows only
# the password's length; "type=11" lines are the position reports); closing the client's window stops
# the server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then build=$(cd "$1" && pwd); shift; fi
server=$build/tools/vd_testserver
client=$build/stage/VorlaneDararo
for f in "$server" "$client"; do
  [ -x "$f" ] || { echo "play-local: $f is missing; build first (./build.sh or cmake --build $build)" >&2; exit 1; }
done
if ! grep -q '127\.0\.0\.1' "$build/stage/server.ini"; then
  echo "play-local: $build/stage/server.ini does not name 127.0.0.1; the client will not find the test servers" >&2
fi

out=$(mktemp)
"$server" --address 127.0.0.1 "$@" >"$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$out"' EXIT
for _ in $(seq 100); do
  grep -q '^game port' "$out" && break
  kill -0 "$pid" 2>/dev/null || { cat "$out" >&2; exit 1; }
  sleep 0.05
done
tail -n +1 -f "$out" &
tailer=$!
trap 'kill "$tailer" "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$out"' EXIT
"$client" NOCHECK
