# shellcheck shell=bash
# Shared by the end-to-end tests, the screenshot scripts and the start-up benchmarks: a private
# Xvfb, the program in it, and the main window's places on the screen. Source it; every wait
# and every external step is bounded in time.
#
# Window places: with no window manager the main window is not framed, so its X window is
# the client area itself; `xdotool getwindowgeometry` gives its top-left on the screen and
# its size. The menu bar is part of that window, above the 331 x 376 layout, so its height
# is the window height minus 376; the layout's client coordinates start below it.

QZ_CLIENT_HEIGHT=376

session_dir=""
xvfb_pid=""
program_pid=""

# A failure ends the script with one line; with session_fail_picture set (the wine tests) it
# keeps a picture of the screen beside it (QZ_KEEP_SESSION keeps the folder).
session_fail_picture=""
session_fail() {
    if [[ -n $session_fail_picture && -n ${DISPLAY:-} && -n $session_dir ]]; then
        timeout -k 2 10 import -window root "$session_dir/fail.png" 2>/dev/null || true
    fi
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the program $3... for at most $1 seconds and returns its status; one that takes longer
# is stopped and fails the script with a line naming $2. (Programs only: timeout cannot run
# shell functions.)
bounded() {
    local seconds=$1 what=$2 status=0
    shift 2
    timeout -k 5 "$seconds" "$@" || status=$?
    if ((status == 124 || status == 137)); then
        session_fail "$what did not finish within $seconds s"
    fi
    return "$status"
}

# The X tools the scripts call, each bounded: an X client can wait for ever, for example
# import on a window that disappears while it reads it. Calls that may take long and are
# allowed to fail use timeout themselves (xdotool's --sync waits).
xdotool() { bounded 30 "xdotool $1" xdotool "$@"; }
xprop() { bounded 10 "xprop $*" xprop "$@"; }
xwininfo() { bounded 10 "xwininfo $*" xwininfo "$@"; }
xkbcomp() { bounded 20 "xkbcomp" xkbcomp "$@"; }
import() { bounded 30 "the screenshot (import $*)" import "$@"; }
convert() { bounded 30 "convert of $1" convert "$@"; }

session_cleanup() {
    if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [[ -n "$session_dir" && -z "${QZ_KEEP_SESSION:-}" ]]; then
        rm -rf "$session_dir"
    fi
}

# Whether process $1 still runs (a child that ended stays a zombie until waited for).
running() {
    [[ -r /proc/$1/stat ]] || return 1
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [[ $state != Z && $state != X ]]
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# Starts Xvfb with a screen of $QZ_SCREEN (WIDTHxHEIGHT, 1280x1024 unless set) on a display it picks itself (-displayfd: the first free one). -noreset: without
# it the server resets when its last client leaves (the readiness probe), and a client that
# connects at that moment fails.
start_x() {
    session_dir=$(mktemp -d /tmp/qz-e2e.XXXXXX)
    trap session_cleanup EXIT
    Xvfb -displayfd 3 -screen 0 "${QZ_SCREEN:-1280x1024}x24" -nolisten tcp -noreset 3>"$session_dir/display" \
        >"$session_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 15 test -s "$session_dir/display" || session_fail "Xvfb did not start"
    DISPLAY=":$(head -n1 "$session_dir/display")"
    export DISPLAY
    wait_for 10 xdpyinfo_ok || session_fail "display $DISPLAY does not answer"
}

xdpyinfo_ok() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# Starts the program ($1) in the German locale and waits for its main window.
start_program() {
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb "$1" \
        >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    wait_for_window 20 "Wahrscheinlichkeitsrechner" || session_fail "the main window did not appear"
    read_window_geometry
    menu_height=$((window_height - QZ_CLIENT_HEIGHT))
    ((menu_height > 0 && menu_height < 80)) ||
        session_fail "unexpected main window size ${window_width}x${window_height}"
    client_x=$window_x
    client_y=$((window_y + menu_height))
}

# Waits up to $1 seconds for a visible window whose name matches $2 (a regular expression);
# window is its X id.
wait_for_window() {
    window=""
    wait_for "$1" find_window "$2"
}

find_window() {
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    [[ -n $window ]]
}

# The place and size of $window on the screen: window_x, window_y, window_width,
# window_height.
read_window_geometry() {
    # shellcheck disable=SC2034 # WINDOW and SCREEN: set by the eval, not needed
    local geometry WINDOW X Y WIDTH HEIGHT SCREEN
    geometry=$(xdotool getwindowgeometry --shell "$window") ||
        session_fail "no geometry of window $window"
    eval "$geometry"
    window_x=$X
    window_y=$Y
    window_width=$WIDTH
    window_height=$HEIGHT
}

# A left click at client coordinates of the main window; $3 clicks when given. (No
# --sync: it waits for the pointer to move, forever when it already is there.)
click_client() {
    xdotool mousemove $((client_x + $1)) $((client_y + $2)) sleep 0.1 \
        click --repeat "${3:-1}" --delay 150 1
    sleep 0.15
}

# The screen into $1 (PNG).
shoot() {
    import -window root "$1" || session_fail "screenshot failed"
}

# The pixels of a client rectangle ($2 $3 $4 $5: x y width height) of screenshot $1 as
# lines "x y RRGGBB" in client coordinates, into file $6.
client_pixels() {
    convert "$1" -crop "${4}x${5}+$((client_x + $2))+$((client_y + $3))" +repage txt:- |
        awk -v ox="$2" -v oy="$3" 'NR > 1 {
            split($1, at, /[,:]/)
            print at[1] + ox, at[2] + oy, toupper(substr($3, 2, 6))
        }' >"$6"
}

# Checks expectations "x y RRGGBB what" from standard input against pixel file $1; prints
# every mismatch and fails when there is one.
expect_pixels() {
    awk 'NR == FNR { colour[$1 " " $2] = $3; next }
         NF >= 3 {
             got = colour[$1 " " $2]
             if (got != toupper($3)) {
                 printf "pixel %s,%s (%s): expected %s, got %s\n", $1, $2, $4, $3, got
                 bad++
             }
         }
         END { exit bad > 0 }' "$1" -
}
