#!/usr/bin/env bash
# The real pQZ.exe under wine in a private Xvfb, used as a person would with xdotool: the
# window and its size, the step raised by clicks on its up-down, "Verteilung" by mouse and
# then by Space twice (the second press with a new maximum), the chart's pixels, the pointer
# readout, the export through the real save dialog (also under a name with umlauts) compared
# with qzcalc, the message for a read-only target, "Einzelwert" by Space, the info window,
# and the end by Alt+F4 with status 0.
# Arguments: pQZ.exe, the native qzcalc, the native chart_cases (the chart's expected numbers,
# tests/support/chart_cases.h), and optionally a folder for the screenshots;
# QZ_EXPECTED_CHART names a file of the chart region's pixels (tests/win32/chart_pixels 10 20
# 152 100) to compare the whole region with.
set -euo pipefail
program=$1
qzcalc=$2
chart_cases=$3
shots=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/session.sh
source "$here/../../scripts/lib/session.sh"
# shellcheck source=../../scripts/lib/win32_session.sh
source "$here/../../scripts/lib/win32_session.sh"

start_x
trap 'stop_wine; session_cleanup' EXIT
start_wine_prefix
start_wine_program "$program"
echo "main window $window at $window_x,$window_y, ${window_width}x$window_height," \
    "client at $client_x,$client_y"
[[ $(xdotool getwindowname "$window") == "Wahrscheinlichkeitsrechner Würfelsystem QZ" ]] ||
    session_fail "title"
((window_x == 601 && window_y == 149)) || session_fail "the window is not at its designed place"
# No owner between the windows: the info window (created hidden) is no transient of it.
main_props=$(xprop -id "$window" WM_TRANSIENT_FOR)
grep -q 'not found' <<<"$main_props" || session_fail "the main window is owned: $main_props"
main_window=$window

chart_x=15 # imgP in the client area

# Without a window manager a click activates a wine window: one on the client area's
# background, beside the group boxes.
activate_main() {
    click_design 2 2
}
chart_y=150

# Pixels of the chart region (imgcy, imgP and imgcx: client 10,150 to 321,361) in client
# coordinates.
shoot_chart() {
    shoot "$session_dir/shot.png"
    client_pixels "$session_dir/shot.png" 10 150 312 212 "$session_dir/chart.txt"
}

# Seven clicks on the step's upper arrow (udTS at 35,15, 11 x 16): 3 -> 10.
click_design 40 19 7
# "Verteilung" (265,110, 61 x 21) by mouse.
click_design 295 120
chart_drawn() {
    shoot_chart
    expect_pixels "$session_dir/chart.txt" >/dev/null <<<"$((chart_x + 31)) $((chart_y + 3)) FF0000 probe"
}
wait_for 20 chart_drawn || true
# One W6 and one W10 up to 20: the curve's points, the ticks and white beside them.
{
    "$chart_cases" curve | awk '{ print $1, $2, "FF0000 curve" }'
    for row in $("$chart_cases" tick-rows); do
        echo "1 $row 0000FF vertical-axis tick"
        echo "2 $row FFFFFF beside a vertical-axis tick"
    done
    for column in $("$chart_cases" tick-columns); do
        echo "$column 205 0000FF horizontal-axis tick"
        echo "$column 203 FFFFFF above a horizontal-axis tick"
    done
    echo "150 60 FFFFFF background of the chart"
} | awk -v cx="$chart_x" -v cy="$chart_y" 'NF { print $1 + cx, $2 + cy, $3, $4 }' |
    expect_pixels "$session_dir/chart.txt" || session_fail "the chart does not show step 10 up to 20"
echo "chart drawn"

# The pointer over chart column 152, row 100: the marks, and the readout of entry 10.
lblp_pixels() { # file: the probability label's row of the client (GroupBox3 at 5,90)
    shoot "$session_dir/shot.png"
    client_pixels "$session_dir/shot.png" 10 105 200 16 "$1"
}
xdotool mousemove $((client_x + chart_x + 152)) $((client_y + chart_y + 100))
marks_drawn() {
    shoot_chart
    expect_pixels "$session_dir/chart.txt" >/dev/null <<<"10 250 000000 probe"
}
wait_for 10 marks_drawn || true
{
    for x in 10 11 12 13; do echo "$x 250 000000 mark on imgcy"; done
    echo "15 250 FFFFFF chart column 0 through imgcy"
    for y in 357 358 359 360; do echo "167 $y 000000 mark on imgcx"; done
} | expect_pixels "$session_dir/chart.txt" || session_fail "the pointer marks are not where the pointer is"
if [[ -n ${QZ_EXPECTED_CHART:-} ]]; then
    # Every pixel of the chart and of the marks as the window room draws them for step 10 up
    # to 20 and the pointer at 152,100: the pixels the Qt program shows for the same inputs.
    expect_pixels "$session_dir/chart.txt" <"$QZ_EXPECTED_CHART" | head -n 8 ||
        session_fail "the chart region differs from the room's pixels"
    echo "chart region equals the room's pixels ($(wc -l <"$QZ_EXPECTED_CHART") pixels)"
fi
[[ -n $shots ]] && import -window "$main_window" "$shots/pQZ-win32-$QZ_DPI.png"
lblp_pixels "$session_dir/readout.txt"
echo "pointer marks drawn"

# Keyboard: "Verteilung" kept the focus after its click: Space; one click on the maximum's
# upper arrow (udmax at 280,15: 20 -> 21), Space again: the table now has 22 entries.
xdotool mousemove $((client_x + 2)) $((client_y + 2))
xdotool key space
sleep 0.5
click_design 285 19
xdotool key space
sleep 0.5

# The export through the save dialog: Alt+D, E; the name typed into the dialog, Return.
other_window() {
    dialog=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null |
        grep -vx "$main_window" | head -n1) || true
    [[ -z $dialog ]] && dialog=$(xdotool search --onlyvisible --name '^Speichern' 2>/dev/null | head -n1)
    [[ -n $dialog ]]
}
box_window() {
    box=$(xdotool search --onlyvisible --name '^pqz$' 2>/dev/null | head -n1) || true
    [[ -n $box ]]
}
export_to() { # Windows path typed into the dialog
    local opened=false
    for _ in 1 2 3; do
        activate_main
        xdotool key alt+d sleep 0.5 key e
        if wait_for 30 other_window; then
            opened=true
            break
        fi
        xdotool key Escape sleep 0.3 key Escape
    done
    $opened || session_fail "the save dialog did not open"
    sleep 1
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
    sleep 0.3
    xdotool key Return
}
dialog_closed() { ! xdotool search --onlyvisible --name '^Speichern' >/dev/null 2>&1; }

export_path="$session_dir/verteilung.xls"
export_to "$(winepath -w "$export_path")"
wait_for 20 test -s "$export_path" || session_fail "no export file was written"
wait_for 10 dialog_closed || session_fail "the save dialog stayed open"
LC_ALL=de_DE.UTF-8 bounded 30 "qzcalc" "$qzcalc" distribution --step 10 --max 21 --output "$session_dir/expected.xls"
cmp "$session_dir/expected.xls" "$export_path" ||
    session_fail "the export differs from qzcalc's for step 10 up to 21 (the second Space)"
grep -q $'^0\t1\t0\t1\t0\t0\t\r$' "$export_path" || session_fail "pool row of the export"
echo "export written; the second Space counted"

umlaut_path="$session_dir/Würfel.xls"
export_to "$(winepath -w "$umlaut_path")"
wait_for 20 test -s "$umlaut_path" || session_fail "no file under a name with umlauts"
cmp "$session_dir/expected.xls" "$umlaut_path" || session_fail "the export under Würfel.xls differs"
echo "export under a name with umlauts"

printf 'old' >"$session_dir/read-only.xls"
chmod a-w "$session_dir/read-only.xls"
export_to "$(winepath -w "$session_dir/read-only.xls")"
wait_for 20 box_window || session_fail "no message box for a read-only target"
shoot "$session_dir/box.png"
xdotool key Return
[[ $(cat "$session_dir/read-only.xls") == old ]] || session_fail "the read-only file changed"
running "$program_pid" || session_fail "the program ended after the failed export"
echo "read-only target: message box 'pqz', the program goes on"

# "Einzelwert" by Space after Shift+Tab: its text equals the readout of entry 10.
activate_main
sleep 0.3
click_design 40 27 # the step's lower arrow, then upper: back at 10, pool as before
click_design 40 19
xdotool key shift+Tab sleep 0.2 key space
sleep 0.5
lblp_pixels "$session_dir/single.txt"
cmp -s "$session_dir/readout.txt" "$session_dir/single.txt" ||
    session_fail "\"Einzelwert\" (P(X>10)) does not show the readout's text of entry 10"
echo "single value shown"

# "Info ...": Alt+H, Return; an independent tool window; closed, it only hides.
info_window() {
    info=$(xdotool search --onlyvisible --name '^Info über' 2>/dev/null | head -n1) || true
    [[ -n $info ]]
}
xdotool key alt+h sleep 0.5 key Return
wait_for 15 info_window || session_fail "the info window did not open"
info_props=$(xprop -id "$info" WM_TRANSIENT_FOR)
grep -q 'not found' <<<"$info_props" || session_fail "the info window is owned: $info_props"
xdotool key alt+F4
info_hidden() { ! info_window; }
wait_for 10 info_hidden || session_fail "the info window did not close"
running "$program_pid" || session_fail "closing the info window ended the program"
activate_main
xdotool key alt+h sleep 0.5 key Return
wait_for 15 info_window || session_fail "the info window did not open again"
echo "info window shown, hidden, shown again"

activate_main
sleep 0.3
xdotool key alt+F4
program_gone() { ! running "$program_pid"; }
wait_for 30 program_gone || session_fail "the program did not end when its window was closed"
set +e
wait "$program_pid"
status=$?
set -e
program_pid=""
((status == 0)) || session_fail "the program ended with status $status"
echo "program ended with status 0"
echo "PASS"
