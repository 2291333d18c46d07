# shellcheck shell=bash
# Shared by the end-to-end test, the screenshot script and the start-up benchmark: a private
# Xvfb, the program in it, and the main window's places on the screen. Source it; every wait
# is bounded.
#
# Window places: with no window manager the main window is not framed, so its X window is
# the client area itself; `xdotool getwindowgeometry` gives its top-left on the screen and
# its size. The menu bar is part of that window, above the 331 x 376 layout, so its height
# is the window height minus 376; the layout's client coordinates start below it.

QZ_CLIENT_HEIGHT=376

session_dir=""
xvfb_pid=""
program_pid=""

session_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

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
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "Wahrscheinlichkeitsrechner" |
        head -n1) || true
    [[ -n "$window" ]] || session_fail "the main window did not appear"
    # shellcheck disable=SC2034 # the eval sets all six; local keeps them out of the caller
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # shellcheck disable=SC2034 # read by the scripts that source this
    window_x=$X window_y=$Y window_width=$WIDTH window_height=$HEIGHT
    menu_height=$((HEIGHT - QZ_CLIENT_HEIGHT))
    ((menu_height > 0 && menu_height < 80)) ||
        session_fail "unexpected main window size ${WIDTH}x${HEIGHT}"
    client_x=$window_x
    client_y=$((window_y + menu_height))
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
