#!/usr/bin/env bash
# Time from launching zev-search to its window being shown, measured from
# outside the process: an X server is polled for the window's map state.
# Runs inside a network namespace of its own with no interface up, so the
# window's automatic first scan reaches nothing.
#   benchmarks/launch-time.sh PROGRAM [RUNS]
set -euo pipefail
program=$(realpath "$1")
runs=${2:-10}

if [ -z "${ZEV_LAUNCH_INSIDE:-}" ]; then
    exec env ZEV_LAUNCH_INSIDE=1 unshare --net "$0" "$@"
fi

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1100x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done

# One launch first, so that font and shader caches are warm, as on a desktop.
times=()
for run in $(seq 0 "$runs"); do
    start=$(date +%s%N)
    "$program" >"/tmp/zev-launch.$run.log" 2>&1 &
    pid=$!
    until xwininfo -name "ZEV Search" 2>/dev/null | grep -q "IsViewable"; do
        if ! kill -0 "$pid" 2>/dev/null || [ $(( $(date +%s%N) - start )) -gt 10000000000 ]; then
            echo "run $run: no window" >&2; cat "/tmp/zev-launch.$run.log" >&2
            exit 1
        fi
    done
    shown=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$run" -eq 0 ] || times+=($(( (shown - start) / 1000000 )))
done

sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "launch to window shown, $runs runs (ms): $(echo $sorted | tr '\n' ' ')"
echo "median: $median ms"
