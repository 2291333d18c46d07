#!/usr/bin/env bash
# The real program on a desktop: openbox as the window manager, a private session bus with
# the accessibility bus on it, and screens of three sizes. The keyboard keeps working after a
# command, the windows lie on the screen, clicking the main window brings it in front of the
# info window, and a screen reader's view of the controls. Argument: the pQZ executable.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/session.sh
source "$here/../../scripts/lib/session.sh"

atspi() { bounded 20 "the accessibility query $1" /usr/bin/python3 "$here/atspi.py" "$@"; }

desktop_pids=()
desktop_cleanup() {
    session_cleanup
    local pid
    for pid in "${desktop_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    desktop_pids=()
}

# Xvfb with a screen of $1 (WIDTHxHEIGHT), a session bus with the accessibility bus, openbox.
start_desktop() {
    QZ_SCREEN=$1 start_x
    trap desktop_cleanup EXIT
    bounded 20 "dbus-daemon" dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
        3>"$session_dir/bus" 4>"$session_dir/bus.pid" 2>/dev/null
    desktop_pids+=("$(cat "$session_dir/bus.pid")")
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$session_dir/bus")
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$session_dir/atspi.log" 2>&1 &
    desktop_pids+=("$!")
    openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
    desktop_pids+=("$!")
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
    wait_for 15 wm_running || session_fail "openbox did not start"
}

# The program ($1 more environment, as NAME=VALUE words) and its main window: $main_window,
# the client area's top-left $client_x,$client_y (below the menu bar, screen pixels) and the
# frame $frame_left,$frame_top to $frame_right,$frame_bottom (inclusive).
start_desktop_program() {
    env "$@" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    wait_for_window 20 "Wahrscheinlichkeitsrechner" || session_fail "the main window did not appear"
    main_window=$window
    framed() { xprop -id "$main_window" _NET_FRAME_EXTENTS | grep -q '= '; }
    wait_for 10 framed || session_fail "openbox did not frame the main window"
    read_frame
}

read_frame() {
    local extents left right top bottom width height x y
    extents=$(xprop -id "$main_window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"$extents"
    x=$(xwininfo -id "$main_window" | awk '/Absolute upper-left X/ { print $4 }')
    y=$(xwininfo -id "$main_window" | awk '/Absolute upper-left Y/ { print $4 }')
    width=$(xwininfo -id "$main_window" | awk '/Width:/ { print $2 }')
    height=$(xwininfo -id "$main_window" | awk '/Height:/ { print $2 }')
    frame_left=$((x - left))
    frame_top=$((y - top))
    frame_right=$((x + width + right - 1))
    frame_bottom=$((y + height + bottom - 1))
    client_x=$x
    client_y=$((y + height - QZ_CLIENT_HEIGHT))
}

end_program() {
    # As a user presses it: on the main window once it has the focus. xdotool sends keys for
    # another window as synthetic events, which the window manager's Alt+F4 never sees.
    focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$main_window" ]]; }
    wait_for 10 focused || session_fail "the main window did not get the focus"
    # The server moves the core keyboard over to xdotool's XTEST keyboard at the first key
    # it sends; an Alt+F4 that is the session's first key then reached the program itself
    # about one time in four, past the window manager's binding, and nothing closed. A Shift
    # first makes that move.
    xdotool key --window "$main_window" shift 2>/dev/null || true
    sleep 0.5
    xdotool key --window "$main_window" alt+F4 2>/dev/null || true
    program_gone() { ! running "$program_pid"; }
    wait_for 15 program_gone || session_fail "the program did not end"
    set +e
    wait "$program_pid"
    local status=$?
    set -e
    program_pid=""
    ((status == 0)) || session_fail "the program ended with status $status"
}

field() { awk -F '\t' -v role="$1" -v name="$2" '$1 == role && $2 == name' <<<"$3"; }

# --- A roomy screen: the designed place, the keyboard, the info window, a screen reader ---
start_desktop 1280x1024
start_desktop_program
at_designed_place() { read_frame && ((frame_left == 601 && frame_top == 149)); }
wait_for 10 at_designed_place ||
    session_fail "the main window's frame is at $frame_left,$frame_top, not at 601,149"
echo "main window at its designed place"

# Space on "Einzelwert" (the focus is there at the start), a click on the threshold's upper
# arrow (udS at 115,15 of the client), Space again: the second result shows.
probability_text() { atspi dump | awk -F '\t' '$1 == "label" { print $2 }' | grep -qF "$1"; }
xdotool key space
wait_for 20 probability_text "P(X>10)=0," || session_fail "Space did not compute the single value"
click_client 120 19
xdotool key space
wait_for 20 probability_text "P(X>11)=0," ||
    session_fail "Space after a click on an up-down did not compute again: $(atspi dump | grep 'P(X')"
echo "the keyboard still reaches the button after a command"

# The screen reader's view: each up-down a spin button named after what it sets, labelled
# by its value label, with value, range and the two actions; the chart named and described.
tree=$(atspi dump)
while IFS=: read -r name value minimum maximum; do
    line=$(field "spin button" "$name" "$tree")
    expected=$(printf 'spin button\t%s\t\t%s\t%s\t%s\tIncrease,Decrease\t%s,' \
        "$name" "$value" "$minimum" "$maximum" "$value")
    [[ $line == "$expected"* ]] || session_fail "spin button $name: '$line'"
done <<'EOF_CONTROLS'
Trefferstufe:3:3:50
Würfelergebnis:11:0:200
Maximalwert:20:1:100
Anzahl W4:1:0:9
Anzahl W6:0:0:9
Anzahl W8:0:0:9
Anzahl W10:0:0:9
Anzahl W12:0:0:9
Anzahl W20:0:0:9
EOF_CONTROLS
field chart Wahrscheinlichkeitsverteilung "$tree" | grep -q $'\tKeine Verteilung berechnet\t' ||
    session_fail "the chart: $(field chart Wahrscheinlichkeitsverteilung "$tree")"
# "Increase" on the step as a screen reader does it: the step table fills the dice.
atspi act Trefferstufe Increase || session_fail "the step's Increase action failed"
stepped() {
    local now
    now=$(atspi dump)
    field "spin button" Trefferstufe "$now" | grep -q $'\t4\t3\t50\t' &&
        field "spin button" "Anzahl W6" "$now" | grep -q $'\t1\t0\t9\t' &&
        field label 4 "$now" | grep -q .
}
wait_for 20 stepped || session_fail "Increase did not step as a click: $(atspi dump | grep spin)"
stepped_to() { field "spin button" Trefferstufe "$(atspi dump)" | grep -q $'\t'"$1"$'\t3\t50\t'; }
echo "the controls read and step over AT-SPI"

# The readout follows the table the chart shows: at step 10 after "Verteilung" the pointer
# over chart column 300 reads entry 20; the pointer leaves the window, the step goes up to 11
# (over AT-SPI, the pointer stays away), Space runs "Verteilung" again, and the pointer comes
# back onto the same pixel, where Qt reports no move: the new table's entry 20 shows.
readout() { atspi dump | awk -F '\t' '$1 == "label" && $2 ~ /^P\(X>/ { print $2 }'; }
chart_reads() {
    local now
    now=$(atspi dump)
    field label "$1" "$now" | grep -q . &&
        field chart Wahrscheinlichkeitsverteilung "$now" | grep -qF "unter dem Zeiger: $1"
}
click_client 40 19 6 # the step's upper arrow: 4 -> 10
wait_for 10 stepped_to 10 || session_fail "the step did not reach 10"
click_client 295 120 # "Verteilung"
xdotool mousemove $((client_x + 15 + 300)) $((client_y + 150 + 100))
wait_for 10 chart_reads "P(X>20)=0,0533487654320988" ||
    session_fail "step 10, pointer at chart column 300: $(readout)"
xdotool mousemove 20 20
atspi act Trefferstufe Increase || session_fail "the step's Increase action failed"
wait_for 10 stepped_to 11 || session_fail "the step did not reach 11"
xdotool key space
new_table() {
    field chart Wahrscheinlichkeitsverteilung "$(atspi dump)" |
        grep -q $'\tP(X>k) für k = 0 bis 20\t'
}
wait_for 10 new_table || session_fail "Space did not draw the distribution again"
xdotool mousemove $((client_x + 15 + 300)) $((client_y + 150 + 100))
wait_for 10 chart_reads "P(X>20)=0,075859375" ||
    session_fail "back on the same pixel at step 11 the readout is $(readout)"
echo "the readout on the same pixel follows the new table"

# The info window: its own top-level window, transient for none, a tool window's look; a
# click on the main window brings that one in front of it.
xdotool key alt+h sleep 0.5 key Return
info_window() {
    info=$(xdotool search --onlyvisible --name '^Info über' 2>/dev/null | head -n1) || true
    [[ -n "$info" ]]
}
wait_for 10 info_window || session_fail "the info window did not open"
# A screen reader sees a window, as it does the main window (a plain widget is a "filler",
# which may not be announced when it opens).
info_role() { awk -F '\t' '$2 == "Info über ..." { print $1; exit }' <<<"$(atspi dump)"; }
info_is_window() { [[ $(info_role) == frame || $(info_role) == dialog ]]; }
wait_for 10 info_is_window ||
    session_fail "the info window's accessible role is '$(info_role)', not a window's"
info_props=$(xprop -id "$info" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR)
grep -q '^_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_UTILITY' <<<"$info_props" ||
    session_fail "the info window does not look like a tool window: $info_props"
grep -qx 'WM_TRANSIENT_FOR:  not found.' <<<"$info_props" ||
    session_fail "the info window is transient for another window: $info_props"
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# Highest last; window ids as decimal numbers.
above() {
    local order=() id
    for id in $(stacking); do order+=($((id))); done
    local first=-1 second=-1 i
    for i in "${!order[@]}"; do
        ((order[i] == $1)) && first=$i
        ((order[i] == $2)) && second=$i
    done
    ((first >= 0 && second >= 0 && first > second))
}
wait_for 5 above "$info" "$main_window" || session_fail "the info window did not come in front"
click_client 300 360 # the bottom of the chart's group box, away from the info window
wait_for 5 above "$main_window" "$info" ||
    session_fail "clicking the main window left the info window above it: $(stacking)"
echo "the info window is a window to screen readers; the main window comes in front of it"
end_program
desktop_cleanup
trap - EXIT

# --- Screens too small for the designed place: moved just enough to lie on the screen ---
check_on_screen() {
    local width=$1 height=$2 what=$3
    ((frame_left >= 0 && frame_top >= 0 && frame_right < width && frame_bottom < height)) ||
        session_fail "$what: the frame $frame_left,$frame_top-$frame_right,$frame_bottom is not on the screen"
}

start_desktop 800x600
start_desktop_program
# The program moves the window once more when the frame's size is known.
moved_800() { read_frame && ((frame_right == 799 && frame_top == 149)); }
wait_for 10 moved_800 ||
    session_fail "800 x 600: the frame $frame_left,$frame_top-$frame_right,$frame_bottom is not moved just enough"
check_on_screen 800 600 "800 x 600"
echo "800 x 600: main window moved left to the edge"
end_program
desktop_cleanup
trap - EXIT

start_desktop 1366x768
start_desktop_program QT_SCALE_FACTOR=1.5
# Both edges reach the screen's within the rounding of scaled pixels.
moved_1366() {
    read_frame && ((frame_right >= 1362 && frame_right < 1366 && frame_bottom >= 764 &&
        frame_bottom < 768))
}
wait_for 10 moved_1366 ||
    session_fail "1366 x 768 at 1.5: the frame $frame_left,$frame_top-$frame_right,$frame_bottom is not moved just enough"
check_on_screen 1366 768 "1366 x 768 at 1.5"
echo "1366 x 768 at 1.5: main window moved left and up to the edges"
end_program
echo "PASS"
