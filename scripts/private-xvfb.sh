# shellcheck shell=bash
# Sourced, not run: an Xvfb that belongs to the caller alone.
#
# Xvfb picks a free display number itself (-displayfd) instead of being given
# one that another user's X server may already hold, in which case the caller
# would talk to that server without noticing. It takes only clients that show
# a random cookie, so no other local user can connect to it either.
#
#   start_private_xvfb DIR [XVFB OPTIONS...]
#       DIR is a private directory of the caller's (mktemp -d). Starts Xvfb,
#       waits until it answers, and sets xvfb_pid and xvfb_display (":N");
#       DIR/Xauthority then admits the caller (export XAUTHORITY=DIR/Xauthority).
#   grant_private_xvfb DIR UID GID
#       Writes DIR/Xauthority for the display as that user, who owns DIR.
#   stop_private_xvfb

xvfb_pid=
xvfb_display=
xvfb_cookie=

start_private_xvfb() {
    local dir=$1 number='' _
    shift
    xvfb_cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
    : >"$dir/Xauthority"
    # The server takes every cookie of its file, whatever display it names.
    echo "add :0 . $xvfb_cookie" | xauth -q -f "$dir/Xauthority" source -
    Xvfb -displayfd 3 -auth "$dir/Xauthority" -nolisten tcp "$@" 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # The number is written, with a line break, once the server listens.
    for _ in $(seq 200); do
        if [ "$(wc -l <"$dir/display")" -ge 1 ]; then
            number=$(head -n 1 "$dir/display")
            break
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if ! [[ $number =~ ^[0-9]+$ ]]; then
        echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
        stop_private_xvfb
        return 1
    fi
    xvfb_display=:$number
    echo "add $xvfb_display . $xvfb_cookie" | xauth -q -f "$dir/Xauthority" source -
    # Alive, and it is ours: it admits a client with the cookie.
    if ! kill -0 "$xvfb_pid" 2>/dev/null ||
        ! XAUTHORITY=$dir/Xauthority DISPLAY=$xvfb_display xwininfo -root >/dev/null 2>&1; then
        echo "Xvfb on $xvfb_display does not answer: $(cat "$dir/xvfb.log")" >&2
        stop_private_xvfb
        return 1
    fi
}

grant_private_xvfb() {
    local dir=$1 as_user=(setpriv --reuid="$2" --regid="$3" --clear-groups)
    "${as_user[@]}" touch "$dir/Xauthority"
    echo "add $xvfb_display . $xvfb_cookie" | "${as_user[@]}" xauth -q -f "$dir/Xauthority" source -
}

stop_private_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    xvfb_pid=
}
