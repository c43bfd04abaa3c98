#!/bin/sh
# Usage: starts.sh PROGRAM TITLE
#
# Checks that an installed PROGRAM finds every library it links and shows a
# window titled TITLE on an X server of its own within 30 seconds, then
# stops both by their PIDs. Needs Xvfb and xwininfo (x11-utils).
set -eu
program=$(command -v "$1")
title=$2

missing=$(ldd "$program" | grep 'not found' || true)
[ -z "$missing" ] || { echo "FAIL: $program lacks libraries:"; echo "$missing"; exit 1; }

work=$(mktemp -d)
# Xvfb picks a display no other server holds and writes its number once it
# takes connections. (A chroot shares the machine's abstract sockets, where
# X servers listen, but not its /tmp, where they leave their lock files: a
# fixed number may be another server's.)
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
app=""
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
deadline=$(($(date +%s) + 30))
until [ -s "$work/display" ]; do
    [ "$(date +%s)" -lt "$deadline" ] && kill -0 "$xvfb" 2>/dev/null ||
        { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.2
done
export DISPLAY=":$(cat "$work/display")"

"$program" >"$work/program.log" 2>&1 &
app=$!
until xwininfo -name "$title" >"$work/window" 2>/dev/null && grep -q 'Map State: IsViewable' "$work/window"; do
    if ! kill -0 "$app" 2>/dev/null; then
        echo "FAIL: $program exited before its window showed on $DISPLAY:"
        cat "$work/program.log" "$work/xvfb.log"
        exit 1
    fi
    [ "$(date +%s)" -lt "$deadline" ] || { echo "FAIL: no window '$title' within 30 s"; cat "$work/program.log"; exit 1; }
    sleep 0.2
done
echo "ok: $program shows '$title' ($(sed -n 's/^ *Width: //p' "$work/window")x$(sed -n 's/^ *Height: //p' "$work/window"))"
