#!/usr/bin/env bash
# Shows ZEV Search without hardware: builds what is needed, finds the display,
# and hands over to zev-lab, which makes a throw-away lab of network
# namespaces in which the device simulator plays fourteen devices on three
# segments (resources/demo/demo.lab), runs the window (or, with --cli, the
# command-line front end) inside the lab, and removes the lab when it ends.
# Nothing reaches the machine's own network. Needs root for the namespaces.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: sudo bash scripts/demo.sh [OPTIONS] [--cli [CLI OPTIONS...]]

Starts ZEV Search inside a lab of network namespaces where simulated devices
answer: five in an office segment, eight in a workshop segment, and one on a
foreign subnet that answers by broadcast. Three of them cannot be reached, as
the window's tooltips and the command line's notes explain: the one on the
foreign subnet, one whose address another device already uses, and one whose
subnet mask cannot work. The lab is removed when the window closes, on
Ctrl+C, or when the time is up.

  --cli [CLI OPTIONS...]  run zev-search-cli in the lab instead of the window;
                          every argument after --cli goes to it (--csv, --json,
                          --timeout-ms 300, ...), see zev-search-cli --help
  --build-dir DIR         build and take the programs from DIR
                          (default: the release preset, build/release)
  --no-build              take the programs as they are in the build directory
  --installed             take the installed programs (zev-search,
                          zev-search-cli, zev-device-sim, zev-lab on PATH);
                          nothing is built
  --lifetime-s S          end the demo after S seconds (default 1800)
  -h, --help              show this help

The window is shown on your display (X11 or Wayland) as the user who ran sudo.
Exit status: that of the window or of zev-search-cli; 124 when the time was up;
1 when the lab or the display could not be set up; 2 for a bad option.
EOF
}

fail() {
    echo "demo: $*" >&2
    exit 1
}

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arguments=("$@")
mode=window
build_dir=
build=yes
installed=no
lifetime=1800
cli_args=()

while [ $# -gt 0 ]; do
    case $1 in
    --cli)
        mode=cli
        shift
        cli_args=("$@")
        break
        ;;
    --build-dir)
        [ $# -ge 2 ] || { echo "demo: --build-dir needs a directory" >&2; exit 2; }
        build_dir=$2
        shift 2
        ;;
    --build-dir=*)
        build_dir=${1#*=}
        shift
        ;;
    --no-build)
        build=no
        shift
        ;;
    --installed)
        installed=yes
        shift
        ;;
    --lifetime-s)
        [ $# -ge 2 ] || { echo "demo: --lifetime-s needs a number of seconds" >&2; exit 2; }
        lifetime=$2
        shift 2
        ;;
    --lifetime-s=*)
        lifetime=${1#*=}
        shift
        ;;
    -h | --help)
        usage
        exit 0
        ;;
    *)
        echo "demo: unknown option $1 (see --help)" >&2
        exit 2
        ;;
    esac
done

if ! [[ $lifetime =~ ^[0-9]+$ ]] || [ "$lifetime" -lt 1 ] || [ "$lifetime" -gt 86400 ]; then
    echo "demo: --lifetime-s takes 1 to 86400 seconds, not \"$lifetime\"" >&2
    exit 2
fi

if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || fail "the lab's network namespaces need root: run this as root"
    exec sudo -- bash "${BASH_SOURCE[0]}" "${arguments[@]}"
fi

# The person behind sudo: the window and the CLI run as them, not as root.
user_uid=${SUDO_UID:-${PKEXEC_UID:-0}}
if ! getent passwd "$user_uid" >/dev/null; then
    user_uid=0
fi
IFS=: read -r user_name _ _ user_gid _ user_home _ < <(getent passwd "$user_uid")

# As the user, like the window: without root's privileges.
drop=()
if [ "$user_uid" -ne 0 ]; then
    drop=(setpriv --reuid="$user_uid" --regid="$user_gid" --init-groups)
fi

# Runs a command as the given user id, in this environment with that user's HOME.
as_uid() {
    local uid=$1
    shift
    if [ "$uid" -eq 0 ]; then
        "$@"
        return
    fi
    local name gid home
    IFS=: read -r name _ _ gid _ home _ < <(getent passwd "$uid")
    setpriv --reuid="$uid" --regid="$gid" --init-groups env HOME="$home" USER="$name" LOGNAME="$name" "$@"
}

# ---- programs

if [ "$installed" = yes ]; then
    build=no
fi
if [ "$mode" = window ]; then
    targets=(zev-search zev-device-sim zev-lab)
else
    targets=(zev-search-cli zev-device-sim zev-lab)
fi

declare -A paths=([zev-search]=src/zev-search [zev-search-cli]=tools/cli/zev-search-cli
    [zev-device-sim]=tools/simulator/zev-device-sim [zev-lab]=tools/lab/zev-lab)
declare -A programs=()
if [ "$installed" = yes ]; then
    for target in "${targets[@]}"; do
        programs[$target]=$(command -v "$target") || fail "$target is not installed (see the README's Packages section)"
    done
else
    preset=no
    if [ -z "$build_dir" ]; then
        preset=yes
        build_dir=$root/build/release
    fi
    build_dir=$(realpath -m "$build_dir")
    if [ "$build" = yes ]; then
        # Builds as the owner of the work tree, so that root leaves no files
        # there that its owner cannot replace.
        tree_uid=$(stat -c %u "$root")
        getent passwd "$tree_uid" >/dev/null || tree_uid=0
        echo "demo: building ${targets[*]} in $build_dir" >&2
        bash "$root/scripts/install-deps.sh" >&2
        if [ "$preset" = yes ]; then
            (cd "$root" && as_uid "$tree_uid" cmake --preset release) >/dev/null
            (cd "$root" && as_uid "$tree_uid" cmake --build --preset release -j "$(nproc)" --target "${targets[@]}") >&2
        else
            if [ ! -f "$build_dir/CMakeCache.txt" ]; then
                as_uid "$tree_uid" cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
            fi
            as_uid "$tree_uid" cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}" >&2
        fi
    fi
    for target in "${targets[@]}"; do
        programs[$target]=$build_dir/${paths[$target]}
        [ -x "${programs[$target]}" ] || fail "${programs[$target]} has not been built (leave out --no-build)"
    done
fi
for target in "${targets[@]}"; do
    echo "demo: ${programs[$target]}" >&2
done

# ---- display

user_env=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$user_home" USER="$user_name" LOGNAME="$user_name"
    LANG="${LANG:-C.UTF-8}")
[ -z "${LC_ALL:-}" ] || user_env+=(LC_ALL="$LC_ALL")
[ -z "${TERM:-}" ] || user_env+=(TERM="$TERM")

wayland_plugin=no
if compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland*.so" >/dev/null; then
    wayland_plugin=yes
fi

# Finds the user's display; sudo keeps DISPLAY and XAUTHORITY but drops the
# Wayland variables, which are found again in the user's runtime directory.
find_display() {
    runtime_dir=
    if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ] &&
        [ "$(stat -c %u "$XDG_RUNTIME_DIR")" = "$user_uid" ]; then
        runtime_dir=$XDG_RUNTIME_DIR
    elif [ -d "/run/user/$user_uid" ]; then
        runtime_dir=/run/user/$user_uid
    fi

    wayland=${WAYLAND_DISPLAY:-}
    if [ -z "$wayland" ] && [ -n "$runtime_dir" ]; then
        local socket
        for socket in "$runtime_dir"/wayland-[0-9]*; do
            if [ -S "$socket" ]; then
                wayland=${socket##*/}
                break
            fi
        done
    fi
    if [ -n "$wayland" ]; then
        local path=$wayland
        [[ $path == /* ]] || path=$runtime_dir/$wayland
        [ -S "$path" ] || wayland=
    fi

    x_display=${DISPLAY:-}
    x_authority=
    x_problem=
    if [ -n "$x_display" ]; then
        # A network namespace reaches only displays with a socket file: not
        # TCP displays (ssh -X) nor servers listening on abstract sockets only.
        if [[ $x_display =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]]; then
            [ -S "/tmp/.X11-unix/X${BASH_REMATCH[2]}" ] ||
                x_problem="the X server of DISPLAY=$x_display has no socket in /tmp/.X11-unix"
        elif [[ $x_display != /* ]]; then
            x_problem="DISPLAY=$x_display is reached over the network (ssh -X?), which a network namespace cannot do"
        fi
        local candidate
        for candidate in "${XAUTHORITY:-}" "$user_home/.Xauthority" "$runtime_dir/gdm/Xauthority" \
            "$runtime_dir"/xauth_* "$runtime_dir"/.mutter-Xwaylandauth.*; do
            if [ -n "$candidate" ] && [ -f "$candidate" ]; then
                x_authority=$candidate
                break
            fi
        done
    fi
}

window_env=()
use_x=no
use_wayland=no
if [ "$mode" = window ]; then
    find_display
    if [ -n "$x_display" ] && [ -z "$x_problem" ]; then
        use_x=yes
        window_env+=(DISPLAY="$x_display")
        [ -z "$x_authority" ] || window_env+=(XAUTHORITY="$x_authority")
    fi
    if [ -n "$wayland" ] && [ "$wayland_plugin" = yes ]; then
        use_wayland=yes
        window_env+=(WAYLAND_DISPLAY="$wayland")
    fi
    [ -z "$runtime_dir" ] || window_env+=(XDG_RUNTIME_DIR="$runtime_dir")
    # Qt's own settings of the user (platform, scaling) go along.
    for name in $(compgen -e); do
        [[ $name != QT_* ]] || window_env+=("$name=${!name}")
    done
    if [ -z "${QT_QPA_PLATFORM:-}" ] && [ "$use_wayland" = yes ]; then
        window_env+=(QT_QPA_PLATFORM="wayland;xcb")
    fi
    if [ "$use_x" = no ] && [ "$use_wayland" = no ]; then
        {
            echo "demo: no display to show the window on."
            [ -z "$x_problem" ] || echo "demo: $x_problem."
            [ -z "$wayland" ] || echo "demo: Wayland was found, but Qt's Wayland plugin is missing (apt-get install qt6-wayland)."
            echo "demo: Run it from a terminal of your desktop session, or see the devices on the command line:"
            echo "demo:   sudo bash scripts/demo.sh --cli"
        } >&2
        exit 1
    fi
fi

# ---- the lab

command -v ip >/dev/null || fail "ip (iproute2) is missing: sudo bash scripts/install-deps.sh"

# A network namespace reaches only displays with a socket file; one of its
# own, without any network, tells as well as the lab would.
if [ "$mode" = window ] && [ "$use_wayland" = no ] && command -v xdpyinfo >/dev/null; then
    if ! unshare --net -- "${drop[@]}" env -i "${user_env[@]}" "${window_env[@]}" xdpyinfo >/dev/null 2>&1; then
        {
            echo "demo: cannot open the display $x_display as $user_name from inside a network namespace."
            if [ -n "$x_authority" ]; then
                echo "demo: The X authority file $x_authority was tried."
            fi
            echo "demo: Pass your X authority file along, for example"
            echo "demo:   sudo XAUTHORITY=\$HOME/.Xauthority bash scripts/demo.sh"
            echo "demo: or allow the user on the display: xhost +SI:localuser:$user_name"
        } >&2
        exit 1
    fi
fi

{
    echo "demo: in the lab the scanner has 192.0.2.1 (office, 5 devices),"
    echo "demo: 198.51.100.1 (workshop, 8 devices, one with another's address and one with a"
    echo "demo: mask that cannot work) and 203.0.113.1, where one device on the foreign subnet"
    echo "demo: 198.18.7.0/24 answers by broadcast."
} >&2

# zev-lab takes over this process, so the lab's namespaces carry its id
# (zdemo-PID-); it removes the lab of a demo that was killed outright. The
# simulators and the program run as the user, with a clean environment; the
# window gets a runtime folder of its own when the user has none, since Qt
# wants a private one.
lab=("${programs[zev-lab]}" --prefix zdemo- --simulator "${programs[zev-device-sim]}" --lifetime-s "$lifetime")
[ "$user_uid" -eq 0 ] || lab+=(--user "$user_uid")
for variable in "${user_env[@]}"; do
    lab+=(--env "$variable")
done
if [ "$mode" = window ]; then
    for variable in "${window_env[@]}"; do
        lab+=(--env "$variable")
    done
    echo "demo: starting ZEV Search as $user_name; close its window to remove the lab." >&2
    exec "${lab[@]}" --runtime-dir "$root/resources/demo/demo.lab" "${programs[zev-search]}"
fi
# Ctrl+C reaches the CLI itself, which stops its search and still reports
# what it found; only a second one ends the demo at once.
echo "demo: zev-search-cli ${cli_args[*]}" >&2
exec "${lab[@]}" "$root/resources/demo/demo.lab" "${programs[zev-search-cli]}" "${cli_args[@]}"
