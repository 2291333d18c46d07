#!/usr/bin/env bash
# The real program in a private X server, used as a person would with xdotool: step up to
# 10, "Verteilung", pointer over the chart, export through the save dialog, "Einzelwert",
# "Info ...", close the main window while the info window is open. Arguments: the pQZ executable, qzcalc (which computes the expected export),
# close_window, chart_cases (the chart's expected numbers, tests/support/chart_cases.h).
set -euo pipefail
program=$1
qzcalc=$2
close_window=$3
chart_cases=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/session.sh
source "$here/../../scripts/lib/session.sh"

start_x
start_program "$program"
main_window=$window
echo "main window $main_window at $window_x,$window_y, ${window_width}x$window_height, menu bar $menu_height"

# A normal top-level window, so that taskbars and window switchers list it, transient for
# nothing, and of a fixed size.
main_props=$(xprop -id "$main_window" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR WM_NORMAL_HINTS)
grep -qx '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL' <<<"$main_props" ||
    session_fail "the main window is not a normal window: $main_props"
grep -qx 'WM_TRANSIENT_FOR:  not found.' <<<"$main_props" ||
    session_fail "the main window is transient for another window: $main_props"
size="$window_width by $window_height"
{ grep -q "minimum size: $size\$" <<<"$main_props" &&
    grep -q "maximum size: $size\$" <<<"$main_props"; } ||
    session_fail "the main window's size is not fixed: $main_props"
echo "main window is a normal window of fixed size"

# Client places of the layout: udTS at 35,15 (11 x 16, upper arrow in its top half),
# "Einzelwert" at 265,90 and "Verteilung" at 265,110 (61 x 21), the chart imgP at 15,150
# (306 x 206), imgcy at 10,150 and imgcx at 15,355.
chart_x=15
chart_y=150

click_client 40 19 7
click_client 295 120

# Chart coordinates to client coordinates, for the expectation lines.
chart_expect() {
    awk -v cx="$chart_x" -v cy="$chart_y" 'NF { print $1 + cx, $2 + cy, $3, $4 }'
}

chart_drawn() {
    shoot "$session_dir/shot.png"
    client_pixels "$session_dir/shot.png" 10 150 312 212 "$session_dir/chart.txt"
    chart_expect <<<"31 3 FF0000 probe" | expect_pixels "$session_dir/chart.txt" >/dev/null
}
wait_for 15 chart_drawn || true

# One W6 and one W10 up to 20: the points of the curve inside the chart, the vertical-axis
# ticks (column 1), the horizontal-axis ticks (the two bottom rows) and white beside them.
{
    "$chart_cases" curve | awk '{ print $1, $2, "FF0000 curve" }'
    for row in $("$chart_cases" tick-rows); do
        echo "1 $row 0000FF vertical-axis tick"
        echo "2 $row FFFFFF beside a vertical-axis tick"
    done
    for column in $("$chart_cases" tick-columns); do
        echo "$column 205 0000FF horizontal-axis tick"
        echo "$column 204 0000FF horizontal-axis tick"
        echo "$column 203 FFFFFF above a horizontal-axis tick"
    done
    echo "16 205 FFFFFF between ticks"
    echo "305 205 FFFFFF between ticks"
    echo "150 60 FFFFFF background of the chart"
} | chart_expect | expect_pixels "$session_dir/chart.txt" ||
    session_fail "the chart does not show the distribution of step 10"
echo "chart drawn"

# The pointer over chart column 152, row 100: marks on both strips.
xdotool mousemove $((client_x + chart_x + 152)) $((client_y + chart_y + 100))
marks_drawn() {
    shoot "$session_dir/shot.png"
    client_pixels "$session_dir/shot.png" 10 150 312 212 "$session_dir/chart.txt"
    expect_pixels "$session_dir/chart.txt" >/dev/null <<<"10 250 000000 probe"
}
wait_for 10 marks_drawn || true
{
    for x in 10 11 12 13; do echo "$x 250 000000 mark on imgcy"; done
    echo "15 250 FFFFFF chart column 0 through imgcy"
    for y in 357 358 359 360; do echo "167 $y 000000 mark on imgcx"; done
    echo "167 355 FFFFFF chart bottom row through imgcx"
    echo "168 355 0000FF tick in the bottom row through imgcx"
} | expect_pixels "$session_dir/chart.txt" || session_fail "the pointer marks are not where the pointer is"
echo "pointer marks drawn"

other_window() {
    dialog=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null |
        grep -vx "$main_window" | head -n1) || true
    [[ -n "$dialog" ]]
}

# "&Datei", then its one item "Verteilung &Exportieren (*.xls)" in the menu that opens
# under it. On a loaded machine the menu can open after the second click has gone by:
# close whatever is open and try again.
dialog_opened=false
for attempt in 1 2 3; do
    xdotool mousemove $((client_x + 20)) $((window_y + menu_height / 2)) sleep 0.1 click 1
    sleep $((attempt))
    xdotool mousemove $((client_x + 40)) $((client_y + 12)) sleep 0.1 click 1
    if wait_for 10 other_window; then
        dialog_opened=true
        break
    fi
    xdotool key Escape
    sleep 0.5
done
$dialog_opened || session_fail "the save dialog did not open"
timeout 5 xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
export_path="$session_dir/verteilung.xls"
xdotool type --delay 40 "$export_path"
sleep 0.3
xdotool key Return
wait_for 15 test -s "$export_path" || session_fail "no export file was written"
dialog_closed() { ! other_window; }
wait_for 10 dialog_closed || session_fail "the save dialog stayed open"

LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 bounded 30 "qzcalc" "$qzcalc" distribution --step 10 --max 20 \
    --output "$session_dir/expected.xls"
cmp "$session_dir/expected.xls" "$export_path" ||
    session_fail "the export file differs from the writer's file for step 10 up to 20"
# Independent of the writer: the pool row and one row of the table, by hand.
grep -q $'^0\t1\t0\t1\t0\t0\t\r$' "$export_path" || session_fail "pool row of the export"
grep -q $'^10\t0,4\r$' "$export_path" || session_fail "row 10 of the export"
[[ $(wc -l <"$export_path") -eq 24 ]] || session_fail "the export should have 24 lines"
echo "export written"

click_client 295 100
sleep 0.3
running "$program_pid" || session_fail "the program ended after \"Einzelwert\""
echo "single value computed"

# "Info ..." through the menus ("&Datei", then the next menu "&Hilfe" and its first item): a
# window of its own with a tool window's look, transient for none. Retried like the export
# menu.
info_window() {
    info=$(xdotool search --onlyvisible --name '^Info über' 2>/dev/null | head -n1) || true
    [[ -n "$info" ]]
}
info_opened=false
for attempt in 1 2 3; do
    xdotool mousemove $((client_x + 20)) $((window_y + menu_height / 2)) sleep 0.1 click 1
    sleep $((attempt))
    xdotool key Right sleep 0.3 key Return
    if wait_for 10 info_window; then
        info_opened=true
        break
    fi
    xdotool key Escape sleep 0.2 key Escape
    sleep 0.5
done
$info_opened || session_fail "the info window did not open"
info_props=$(xprop -id "$info" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR)
grep -q '^_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_UTILITY' <<<"$info_props" ||
    session_fail "the info window is not a tool window: $info_props"
grep -qx 'WM_TRANSIENT_FOR:  not found.' <<<"$info_props" ||
    session_fail "the info window is transient for another window: $info_props"
echo "info window is a tool window of its own"

bounded 10 "closing the main window" "$close_window" "$main_window"
program_gone() { ! running "$program_pid"; }
wait_for 15 program_gone || session_fail "the program did not end when its window was closed"
set +e
wait "$program_pid"
status=$?
set -e
program_pid=""
((status == 0)) || session_fail "the program ended with status $status"
echo "program ended with status 0"
echo "PASS"
