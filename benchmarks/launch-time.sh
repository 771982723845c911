#!/usr/bin/env bash
# Time from launching zev-search to its window being shown, measured from
# outside the process: an X server is polled for the window's map state.
# Runs inside a network namespace of its own with no interface up, so the
# window's automatic first scan reaches nothing, and with a /tmp of its own,
# so that its X server can neither meet nor displace another user's. Needs
# root for the namespaces; the window itself runs as an ordinary user, as
# people run it (nobody, or the user named by ZEV_LAUNCH_USER), never as root.
#   benchmarks/launch-time.sh PROGRAM [RUNS]
set -euo pipefail
program=$(realpath "$1")
runs=${2:-10}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ -z "${ZEV_LAUNCH_INSIDE:-}" ]; then
    exec env ZEV_LAUNCH_INSIDE=1 unshare --net --mount "$0" "$@"
fi
# The mount namespace is private: this /tmp is seen by this run alone.
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs /tmp
[ -e "$program" ] || { echo "launch-time.sh: $program is under /tmp, which this run replaces" >&2; exit 2; }

user=${ZEV_LAUNCH_USER:-nobody}
uid=$(id -u "$user")
gid=$(id -g "$user")
if [ "$uid" -eq 0 ]; then
    echo "launch-time.sh: the window must not run as root; name another user in ZEV_LAUNCH_USER" >&2
    exit 2
fi
as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
"${as_user[@]}" test -x "$program" ||
    { echo "launch-time.sh: $user cannot run $program" >&2; exit 2; }

# Root's own files (logs, the X server's) in a private folder; the user's
# home and runtime folders in one the user owns. No fixed names in /tmp.
# shellcheck source=scripts/private-xvfb.sh
source "$here/../scripts/private-xvfb.sh"
work=$(mktemp -d)
user_dir=$(mktemp -d)
trap 'stop_private_xvfb; rm -rf "$work" "$user_dir"' EXIT
chown "$uid:$gid" "$user_dir"
"${as_user[@]}" mkdir -m 700 "$user_dir/home" "$user_dir/runtime"

start_private_xvfb "$work" -screen 0 1600x1100x24 -noreset
grant_private_xvfb "$user_dir" "$uid" "$gid"
export DISPLAY=$xvfb_display XAUTHORITY=$work/Xauthority
window_env=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$user_dir/home" USER="$user" LOGNAME="$user"
    LANG="${LANG:-C.UTF-8}" DISPLAY="$xvfb_display" XAUTHORITY="$user_dir/Xauthority"
    XDG_RUNTIME_DIR="$user_dir/runtime")

# One launch first, so that font and shader caches are warm, as on a desktop.
times=()
for run in $(seq 0 "$runs"); do
    log=$work/launch.$run.log
    start=$(date +%s%N)
    "${as_user[@]}" env -i "${window_env[@]}" "$program" >"$log" 2>&1 &
    pid=$!
    until xwininfo -name "ZEV Search" 2>/dev/null | grep -q "IsViewable"; do
        if ! kill -0 "$pid" 2>/dev/null || [ $(( $(date +%s%N) - start )) -gt 10000000000 ]; then
            echo "run $run: no window" >&2; cat "$log" >&2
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
echo "launch to window shown, $runs runs (ms), as $user: $(echo "$sorted" | tr '\n' ' ')"
echo "median: $median ms"
