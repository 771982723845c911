#!/usr/bin/env bash
# Runs scripts/demo.sh as a person would, with the programs of one build, and
# checks what it shows and that it leaves nothing behind: no namespace, no
# process.
#   check-demo.sh cli|interrupt|window SOURCE_DIR BUILD_DIR
# Exit 77 (skipped) where the demo cannot run, except in CI.
set -euo pipefail

case_name=$1
source_dir=$2
build_dir=$3
demo=$source_dir/scripts/demo.sh
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/private-xvfb.sh
source "$source_dir/scripts/private-xvfb.sh"
work=$(mktemp -d /tmp/zev-demo-check.XXXXXX)
user_dir=

# The person who runs the demo with sudo: an ordinary user, so that what the
# demo starts for them (window, simulators, CLI) can be seen not to be root.
user_uid=65534
user_gid=65534

finish() {
    local status=$? _
    # A failed check must not leave the demo and its lab running.
    if [ -n "${demo_pid:-}" ] && kill -TERM "$demo_pid" 2>/dev/null; then
        for _ in $(seq 100); do
            kill -0 "$demo_pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    stop_private_xvfb
    rm -rf "$work"
    [ -z "$user_dir" ] || rm -rf "$user_dir"
    exit "$status"
}
trap finish EXIT

fail() {
    echo "FAIL: $*" >&2
    [ ! -f "$work/err" ] || sed 's/^/  demo: /' "$work/err" >&2
    exit 1
}

skip() {
    if [ "${CI:-}" = true ] || [ "${CI:-}" = 1 ]; then
        fail "cannot run here: $*"
    fi
    echo "SKIP: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "the demo's network namespaces need root"
command -v ip >/dev/null || skip "no iproute2"

# Starts the demo in a process group of its own, as a terminal would, so
# that a Ctrl+C can be sent to the group. The demo keeps the process id of
# setsid, which is this script's child. Sets demo_pid.
start_demo() {
    SUDO_UID=$user_uid setsid bash "$demo" --build-dir "$build_dir" --no-build "$@" >"$work/out" 2>"$work/err" \
        </dev/null &
    demo_pid=$!
}

# expect_user PID WHAT: the process runs as the user, not as root.
expect_user() {
    local uid
    uid=$(stat -c %u "/proc/$1") || fail "$2 ($1) is gone"
    [ "$uid" -eq "$user_uid" ] || fail "$2 runs as uid $uid, not as the user ($user_uid): $(tr '\0' ' ' </proc/"$1"/cmdline)"
}

# end_demo SECONDS WHAT EXPECTED_STATUS: waits until the demo has ended and
# checks its exit status.
end_demo() {
    local status=0
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$demo_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$demo_pid" 2>/dev/null && fail "the demo did not end within $1 s $2"
    wait "$demo_pid" || status=$?
    [ "$status" -eq "$3" ] || fail "the demo ended with exit status $status, not $3"
}

lab_namespaces() {
    ip netns list | awk -v Prefix="zdemo-$demo_pid-" 'index($1, Prefix) == 1 { print $1 }'
}

# Waits until the demo's lab is up; sets lab_pids to its processes.
wait_lab() {
    for _ in $(seq 100); do
        grep -q "is up" "$work/err" 2>/dev/null && break
        kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before its lab was up"
        sleep 0.1
    done
    local ns
    lab_pids=()
    for ns in $(lab_namespaces); do
        # shellcheck disable=SC2207
        lab_pids+=($(ip netns pids "$ns"))
    done
    [ ${#lab_pids[@]} -ge 3 ] || fail "expected three simulators in the lab, found ${#lab_pids[@]} processes"
    local pid
    for pid in "${lab_pids[@]}"; do
        expect_user "$pid" "a process of the lab"
    done
}

expect_lab_gone() {
    [ -z "$(lab_namespaces)" ] || fail "namespaces left behind: $(lab_namespaces | tr '\n' ' ')"
    local pid
    for pid in "${lab_pids[@]}"; do
        ! kill -0 "$pid" 2>/dev/null || fail "process $pid of the lab still runs: $(tr '\0' ' ' </proc/"$pid"/cmdline)"
    done
    grep -q "lab removed" "$work/err" || fail "the demo did not say that it removed the lab"
}

case $case_name in
cli)
    # The whole lab answers: both segments, the device on the foreign subnet
    # by broadcast, a duplicate reply shown once; quoting as in the window's export.
    start_demo --cli --csv --timeout-ms 300 --idle-limit 2
    wait_lab
    end_demo 30 "" 0
    cmp "$work/out" "$here/demo-devices.csv" || {
        diff <(cat -A "$here/demo-devices.csv") <(cat -A "$work/out") >&2 || true
        fail "the demo's CSV differs from demo-devices.csv"
    }
    expect_lab_gone
    ;;
interrupt)
    # Ctrl+C during the search: the CLI stops, keeps what it printed, and the
    # lab goes with it.
    start_demo --cli --tsv
    wait_lab
    for _ in $(seq 100); do
        [ -s "$work/out" ] && break
        sleep 0.1
    done
    [ -s "$work/out" ] || fail "no device printed within 10 s"
    kill -INT -- "-$demo_pid"
    end_demo 15 "of Ctrl+C" 130
    cut -f 2 "$work/out" | head -1 | grep -qx Reception || fail "the first device printed is not Reception"
    expect_lab_gone

    # A plain kill of the script takes the running CLI and the lab with it.
    start_demo --cli --tsv
    wait_lab
    kill -TERM "$demo_pid"
    end_demo 10 "of SIGTERM" 143
    expect_lab_gone
    ;;
window)
    for tool in Xvfb xdotool python3; do
        command -v "$tool" >/dev/null || skip "no $tool"
    done
    # An X server of this script's own, which the user may use too; the
    # demo finds the display and the user's authority file as under sudo.
    start_private_xvfb "$work" -screen 0 1280x1024x24 || fail "cannot start Xvfb"
    user_dir=$(mktemp -d)
    chown "$user_uid:$user_gid" "$user_dir"
    grant_private_xvfb "$user_dir" "$user_uid" "$user_gid"
    export DISPLAY=$xvfb_display XAUTHORITY=$user_dir/Xauthority
    # No runtime folder of the user's: the demo makes one.
    unset WAYLAND_DISPLAY XDG_RUNTIME_DIR

    start_demo
    wait_lab
    window=$(timeout 30 xdotool search --sync --name '^ZEV Search$' | head -1) ||
        fail "no ZEV Search window within 30 s"
    window_pid=$(xdotool getwindowpid "$window")
    # The window must search inside the lab, never on the machine's network.
    [ "$(ip netns identify "$window_pid")" = "zdemo-$demo_pid-scanner" ] ||
        fail "the window runs outside the lab's scanner namespace"
    expect_user "$window_pid" "the window"
    # The runtime folder the demo made is one the user can use.
    runtime=$(tr '\0' '\n' <"/proc/$window_pid/environ" | sed -n 's/^XDG_RUNTIME_DIR=//p')
    [ -n "$runtime" ] || fail "the window has no XDG_RUNTIME_DIR"
    setpriv --reuid="$user_uid" --regid="$user_gid" --clear-groups test -d "$runtime" -a -w "$runtime" -a -x "$runtime" ||
        fail "the user cannot use the window's runtime folder $runtime"
    [ "$(stat -c %u:%a "$runtime")" = "$user_uid:700" ] || fail "the runtime folder $runtime is not the user's alone"
    lab_pids+=("$window_pid")

    # "Export to CSV" from the table's right-click menu opens the save dialog
    # under the platform's own title, without the program's name appended.
    xdotool mousemove --window "$window" 600 600 click 3
    sleep 0.5
    xdotool mousemove_relative 30 12 click 1
    dialog=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$window_pid" --name '^Save As' | head -1) ||
        fail "no save dialog within 10 s of choosing Export to CSV"
    dialog_title=$(xdotool getwindowname "$dialog")
    [ "$dialog_title" = "Save As" ] || fail "the save dialog is titled \"$dialog_title\", not \"Save As\""
    python3 "$here/close-window.py" "$dialog"
    for _ in $(seq 50); do
        xdotool search --all --onlyvisible --pid "$window_pid" --name '^Save As' >/dev/null 2>&1 || break
        sleep 0.1
    done

    # Closed as a window manager's close button does.
    python3 "$here/close-window.py" "$window"
    end_demo 15 "of closing the window" 0
    expect_lab_gone
    [ ! -e "$runtime" ] || fail "the demo left its runtime folder $runtime behind"
    ;;
*)
    echo "usage: check-demo.sh cli|interrupt|window SOURCE_DIR BUILD_DIR" >&2
    exit 2
    ;;
esac
echo "PASS: demo $case_name"
