#!/usr/bin/env bash
# pQZ.exe under wine at another scale (QZ_DPI, 192 for 200 %): the window scaled as a whole,
# the chart enlarged by whole pixels with the numbers of 100 %. Step 10, "Verteilung", the
# pointer over the chart; a few of the chart's pixels checked as squares of the scale's
# factor. Arguments: pQZ.exe, the screenshot to write.
set -euo pipefail
program=$1
picture=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/session.sh
source "$here/../../scripts/lib/session.sh"
# shellcheck source=../../scripts/lib/win32_session.sh
source "$here/../../scripts/lib/win32_session.sh"
((QZ_DPI % 96 == 0)) || session_fail "QZ_DPI must be a multiple of 96 here"
factor=$((QZ_DPI / 96))

start_x
trap 'stop_wine; session_cleanup' EXIT
start_wine_prefix
start_wine_program "$program"
echo "main window at $QZ_DPI dpi: ${window_width}x$window_height, client ${client_width}x$client_height"

click_design 40 19 7
click_design 295 120
xdotool mousemove $((client_x + $(scaled 167))) $((client_y + $(scaled 250)))

# Design chart pixels (imgP at 15,150 of the client) as squares of factor x factor.
chart_squares() {
    awk -v f="$factor" 'NF { for (i = 0; i < f; i++) for (j = 0; j < f; j++)
        print (15 + $1) * f + i, (150 + $2) * f + j, $3, $4 }'
}
expectations=$session_dir/expect.txt
{
    for point in 0,0 31,3 61,21 92,52 153,124 214,171 291,192; do
        echo "${point%,*} ${point#*,} FF0000 curve"
    done
    echo "1 21 0000FF vertical-axis tick"
    echo "15 205 0000FF horizontal-axis tick"
    echo "150 60 FFFFFF background"
    echo "-5 100 000000 mark on imgcy"
    echo "152 207 000000 mark on imgcx"
} | chart_squares >"$expectations"
drawn() {
    shoot "$session_dir/shot.png"
    client_pixels "$session_dir/shot.png" 0 0 "$client_width" "$client_height" "$session_dir/client.txt"
    expect_pixels "$session_dir/client.txt" <"$expectations" >/dev/null
}
if ! wait_for 20 drawn; then
    expect_pixels "$session_dir/client.txt" <"$expectations" | head -n 8 >&2 || true
    session_fail "the chart at $QZ_DPI dpi is not the 100 % chart enlarged $factor times"
fi
mkdir -p "$(dirname "$picture")"
import -window "$window" "$picture"
echo "chart enlarged $factor times; wrote $picture"
echo "PASS"
