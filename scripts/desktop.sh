#!/usr/bin/env bash
# Nuvik on a desktop of its own, for looking at it by hand: an X server (Xvfb) with a window
# manager (openbox), and the program with its own settings, data folder, runtime folder (the
# single-instance lock) and ports, all in one folder, so that it never meets an installation or
# another run on this machine. Its network server listens on 127.0.0.1 only.
#
#   scripts/desktop.sh start [folder]   builds, starts the desktop and Nuvik (folder: build/desktop)
#   scripts/desktop.sh shot <file.png>  a picture of the whole screen
#   scripts/desktop.sh key <keys...>    keys as xdotool names them ("ctrl+e", "Return", "type:Müller")
#   scripts/desktop.sh click <x> <y>    a left click at a place of the screen (double: dclick)
#   scripts/desktop.sh stop             ends Nuvik and the desktop
#
# The folder keeps everything between runs; delete it for a fresh start. DISPLAY is written to
# <folder>/desktop.env for other X tools.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
STATE=${NUVIK_DESKTOP_DIR:-$BUILD_DIR/desktop}

load() {
  [ -f "$STATE/desktop.env" ] || { echo "no desktop is running (scripts/desktop.sh start)" >&2; exit 1; }
  # shellcheck disable=SC1091
  . "$STATE/desktop.env"
  export DISPLAY
}

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

free_udp_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(type=socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Eight free ports in a row for the private database server.
free_port_block() {
  /usr/bin/python3 - <<'PY'
import socket
for base in range(33000, 34000, 8):
    ok = True
    for p in range(base, base + 8):
        s = socket.socket()
        try:
            s.bind(("127.0.0.1", p))
        except OSError:
            ok = False
        finally:
            s.close()
    if ok:
        print(base)
        break
PY
}

start() {
  if [ $# -ge 1 ]; then STATE=$1; fi
  if [ -f "$STATE/desktop.env" ]; then
    echo "a desktop is running already ($STATE/desktop.env); scripts/desktop.sh stop ends it" >&2
    exit 1
  fi
  bash scripts/install-deps.sh
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR"
  mkdir -p "$STATE/settings" "$STATE/data" "$STATE/runtime"
  chmod 700 "$STATE/runtime"
  STATE=$(cd "$STATE" && pwd)
  local ini="$STATE/settings/NUVIK 9.x.ini"
  if [ ! -f "$ini" ]; then
    mkdir -p "$(dirname "$ini")"
    local fb
    fb=$(free_port_block)
    cat > "$ini" <<INI
[Settings]
DataDirNeu=$STATE/data/

[Firebird]
InstanceDir=$STATE/settings/firebird
FirstPort=$fb
LastPort=$((fb + 7))

[Netzwerk]
Adresse=127.0.0.1
TCPPort=$(free_port)
UDPPort=$(free_udp_port)
INI
    chmod 600 "$ini"
  fi
  if [ ! -e "$STATE/data/NUVIK.FDB" ]; then
    cp "$BUILD_DIR/stage/NUVIK.FDB" "$STATE/data/NUVIK.FDB"
    chmod 600 "$STATE/data/NUVIK.FDB"
  fi
  # The X server picks a free display and names it once it listens.
  exec 3< <(echo "pid $BASHPID"; exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset 2>"$STATE/xvfb.log")
  local xvfb_pid display
  read -r _ xvfb_pid <&3
  read -r display <&3
  DISPLAY=":$display"
  export DISPLAY
  openbox --sm-disable >"$STATE/openbox.log" 2>&1 &
  local wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  NUVIK_SETTINGS_DIR="$STATE/settings" XDG_RUNTIME_DIR="$STATE/runtime" QT_QPA_PLATFORM=xcb \
    "$BUILD_DIR/stage/nuvik" >"$STATE/nuvik.log" 2>&1 &
  local nuvik_pid=$!
  printf 'DISPLAY=%s\nXVFB_PID=%s\nWM_PID=%s\nNUVIK_PID=%s\n' "$DISPLAY" "$xvfb_pid" "$wm_pid" "$nuvik_pid" \
    > "$STATE/desktop.env"
  echo "Nuvik runs on DISPLAY=$DISPLAY (folder $STATE, log $STATE/nuvik.log)"
}

stop() {
  load
  for pid in "$NUVIK_PID" "$WM_PID" "$XVFB_PID"; do
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -f "$STATE/desktop.env"
}

case "${1:-start}" in
  start) shift || true; start "$@" ;;
  stop) stop ;;
  shot)
    load
    import -window root "${2:?file.png}"
    ;;
  key)
    load; shift
    for k in "$@"; do
      case "$k" in
        type:*) xdotool type --delay 30 -- "${k#type:}" ;;
        *) xdotool key -- "$k" ;;
      esac
      sleep 0.1
    done
    ;;
  click|dclick)
    load
    repeat=1; [ "$1" = dclick ] && repeat=2
    xdotool mousemove "${2:?x}" "${3:?y}" click --repeat "$repeat" --delay 80 1
    ;;
  *) sed -n '2,15p' "$0"; exit 2 ;;
esac
