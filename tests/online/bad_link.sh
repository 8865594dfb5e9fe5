#!/usr/bin/env bash
# Two real games online over a bad link: each in a network namespace of its
# own, the two joined through VDE switches by a wirefilter that delays every
# packet 80 ms (+-10 ms) each way, and nftables in each namespace dropping 2%
# of the UDP packets it sends. Each game runs under its own Xvfb and gets
# real key presses from xdotool: the host's player bombs itself three times
# (the host's options: three wins end the match), RETURN moves the
# scoreboards on. Both games must end with the match decided, and their saved
# replays must verify to one line.
#
#     sudo tests/online/bad_link.sh [BUILD_DIR]     (root: namespaces, taps)
#
# Needs iproute2, vde2, nftables, xvfb, xdotool (scripts/setup.sh --with-tests).
# Exits 0 when the two replays verify alike, 1 otherwise.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
game="$build/game"
fusewick="$game/fusewick"
work="$(mktemp -d)"
tag="fw$$"
port=27962
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  ip netns del "${tag}a" 2>/dev/null || true
  ip netns del "${tag}b" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The two hosts: a tap each, on a switch each, the switches joined by the filter.
for side in a b; do
  ns="$tag$side"
  address="10.77.0.$([ $side = a ] && echo 1 || echo 2)"
  ip netns add "$ns"
  ip netns exec "$ns" ip link set lo up
  ip netns exec "$ns" ip tuntap add dev tap0 mode tap
  ip netns exec "$ns" ip addr add "$address/24" dev tap0
  ip netns exec "$ns" ip link set tap0 up
  ip netns exec "$ns" vde_switch -s "$work/switch-$side" -t tap0 -d -p "$work/switch-$side.pid"
  ip netns exec "$ns" nft -f - <<'RULES'
table inet lossy {
  chain out {
    type filter hook output priority 0; policy accept;
    meta l4proto udp numgen random mod 100 < 2 drop
  }
}
RULES
done
sleep 0.5
pids+=("$(cat "$work/switch-a.pid")" "$(cat "$work/switch-b.pid")")
dpipe vde_plug "$work/switch-a" = wirefilter -d 80+10 = vde_plug "$work/switch-b" >"$work/wire.log" 2>&1 &
pids+=($!)

for side in a b; do
  mkdir -p "$work/$side"
  for folder in models textures sounds; do ln -s "$game/$folder" "$work/$side/$folder"; done
done
Xvfb :73 -screen 0 800x600x24 >/dev/null 2>&1 &
pids+=($!)
Xvfb :74 -screen 0 800x600x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
start_game() {  # side display arguments...
  local side="$1" display="$2"
  shift 2
  (cd "$work/$side" && exec ip netns exec "$tag$side" env DISPLAY="$display" SDL_AUDIODRIVER=dummy \
    XDG_DATA_HOME="$work/$side/data" "$fusewick" "$@" >out.txt 2>err.txt) &
  pids+=($!)
}
start_game a :73 --host "$port"
host=$!
sleep 0.5
start_game b :74 --join "10.77.0.1:$port"
guest=$!
sleep 5
for display in :73 :74; do
  window="$(DISPLAY=$display xdotool search --name FUSEWICK | head -1)"
  DISPLAY=$display xdotool windowfocus --sync "$window"
done
hold() { DISPLAY="$1" xdotool keydown "$2"; sleep "$3"; DISPLAY="$1" xdotool keyup "$2"; sleep 0.15; }
for round in 1 2 3; do
  hold :74 w 0.4
  hold :73 Control_R 0.2
  sleep 5
  hold :73 Return 0.2
  sleep 2
done
for _ in $(seq 60); do
  kill -0 "$host" 2>/dev/null || kill -0 "$guest" 2>/dev/null || break
  sleep 0.5
done
cat "$work/a/out.txt" "$work/b/out.txt"
grep -h "sietova hra: [0-9]" "$work/a/log.txt" "$work/b/log.txt" || true
lines=()
for side in a b; do
  replay="$(ls "$work/$side/data/fusewick/replays/"*.fwreplay 2>/dev/null | head -1)"
  lines+=("$(cd "$work/$side" && "$fusewick" --verify-replay "$replay" 2>&1 || true)")
done
printf 'host:  %s\nguest: %s\n' "${lines[0]}" "${lines[1]}"
if [[ "${lines[0]}" == "replay ok:"* && "${lines[0]}" == "${lines[1]}" ]] && grep -q "the match is decided" "$work/a/out.txt"; then
  echo "1 passed, 0 failed"
  exit 0
fi
echo "0 passed, 1 failed"
exit 1
