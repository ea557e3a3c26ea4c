#!/usr/bin/env bash
# Starts vd_testserver on free ports with a script, checks that it prints its ports and keeps
# running, then stops it.
set -euo pipefail
server=$1
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
printf 'reply game 0 5 D:1\n' >"$dir/script"
"$server" --login-port 0 --game-port 0 --script "$dir/script" >"$dir/out" 2>"$dir/err" &
pid=$!
for _ in $(seq 100); do
  [ "$(wc -l <"$dir/out")" -ge 2 ] && break
  sleep 0.05
done
grep -Eq '^login port [1-9][0-9]*$' "$dir/out"
grep -Eq '^game port [1-9][0-9]*$' "$dir/out"
kill -0 "$pid"
kill "$pid"
wait "$pid"
if "$server" --script "$dir/missing" --login-port 0 --game-port 0 2>/dev/null; then exit 1; fi
if "$server" --bogus 2>/dev/null; then exit 1; fi
echo ok
