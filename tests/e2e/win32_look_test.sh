#!/usr/bin/env bash
# pQZ.exe under wine at one scale (QZ_DPI: 96, 144 for 150 %, 192 for 200 %), as a person sees
# and hears it:
#   - the stacking: each die count's up-down lies above the die-type label beside it, so its
#     right border columns show the border, not the label's face;
#   - at a scale that is no whole multiple the chart's lines keep one width: every tick and
#     the curve's first segment as thick as the others;
#   - at 96: what AccessibleObjectFromWindow reads of the up-downs and the chart (names,
#     roles, values, the chart's description), before and after a distribution; and the
#     held arrow: steps at the shared rate (first at once, then after 400 ms every 100 ms);
#   - with QZ_HIGH_CONTRAST=1 the prefix gets a black face and white texts (theme off): the
#     pointer marks are drawn white on it, not black.
# Arguments: pQZ.exe and accessible_probe.exe (tests/win32).
set -euo pipefail
program=$1
probe=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/session.sh
source "$here/../../scripts/lib/session.sh"
# shellcheck source=../../scripts/lib/win32_session.sh
source "$here/../../scripts/lib/win32_session.sh"

start_x
trap 'stop_wine; session_cleanup' EXIT
start_wine_prefix
if [[ -n ${QZ_HIGH_CONTRAST:-} ]]; then
    set_colour() {
        LC_ALL=de_DE.UTF-8 bounded 60 "wine reg add $2" wine reg add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null 2>&1 ||
            session_fail "could not set $2"
    }
    set_colour 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' ThemeActive 0
    for pair in 'ButtonFace:0 0 0' 'ButtonText:255 255 255' 'WindowText:255 255 255' \
        'Window:0 0 0' 'Menu:0 0 0' 'MenuText:255 255 255' 'ButtonShadow:128 128 128' \
        'ButtonHilight:255 255 255' 'ButtonDkShadow:255 255 255' 'ButtonLight:192 192 192'; do
        set_colour 'HKCU\Control Panel\Colors' "${pair%%:*}" "${pair#*:}"
    done
    set_colour 'HKCU\Control Panel\Accessibility\HighContrast' Flags 127
    # The colours are read when wine starts its session anew.
    bounded 30 "stopping the wine server" wineserver -k 2>/dev/null || true
    sleep 1
fi
start_wine_program "$program"
echo "main window at $QZ_DPI dpi, client ${client_width}x$client_height"
shot=$session_dir/shot.png
whole_client() {
    shoot "$shot"
    client_pixels "$shot" 0 0 "$client_width" "$client_height" "$session_dir/client.txt"
}
pixel() { # x y in screen pixels of the client: RRGGBB
    awk -v x="$1" -v y="$2" '$1 == x && $2 == y { print $3; exit }' "$session_dir/client.txt"
}
whole_client
face=$(pixel 2 2)

# The six die counts' up-downs (GroupBox1 at 5,45; up-down at 15 + 50 i, 15, 11 x 16; the
# last two at 220 and 275): a die-type label that lay above one would paint its face over
# the up-down's right border, 1 pixel at 100 %, 2 at 200 %. Each of those columns must show
# the up-down's border, not the face, in most of its rows.
block=$(((QZ_DPI + 95) / 96))
for left in 15 65 115 165 220 275; do
    x1=$(($(scaled $((5 + left + 11))) - 1))
    y0=$(scaled 60)
    y1=$(($(scaled 76) - 1))
    awk -v x1="$x1" -v y0="$y0" -v y1="$y1" -v b="$block" -v face="$face" '
        $2 >= y0 && $2 <= y1 && $1 > x1 - b && $1 <= x1 && $3 != face { drawn[$1]++ }
        END {
            for (x = x1 - b + 1; x <= x1; x++) if (drawn[x] * 2 <= y1 - y0 + 1) {
                printf "column %d: %d of %d rows not the face %s\n", x, drawn[x], y1 - y0 + 1, face
                bad = 1
            }
            exit bad
        }' "$session_dir/client.txt" ||
        session_fail "the label covers the right border of the up-down at design x $((5 + left))"
done
echo "up-downs above the die-type labels: their right borders drawn"

probe_line() { # the probe's line of control $1
    bounded 60 "the accessibility probe" wine "$probe" 2>/dev/null | tr -d '\r' | awk -F'\t' -v name="$1" '$1 == name'
}
expect_probe() { # control, accessible name, role, value
    local line
    line=$(probe_line "$1")
    [[ $line == "$1"$'\t'"$2"$'\t'"$3"$'\t'"$4"$'\t'* ]] ||
        session_fail "assistive technology reads '$line' of $1, not '$2', role $3, value '$4'"
}
if ((QZ_DPI == 96)) && [[ -z ${QZ_HIGH_CONTRAST:-} ]]; then
    expect_probe udw4 "Anzahl W4" 52 1
    expect_probe udw20 "Anzahl W20" 52 0
    expect_probe udTS "Trefferstufe" 52 3
    expect_probe udS "Würfelergebnis" 52 10
    expect_probe udmax "Maximalwert" 52 20
    expect_probe imgP "Wahrscheinlichkeitsverteilung" 17 "Keine Verteilung berechnet"
    echo "assistive technology reads the up-downs' names, role and values, and the chart's"
fi

# Step 10, "Verteilung", the pointer over the chart.
click_design 40 19 7
click_design 295 120
xdotool mousemove $((client_x + $(scaled 167))) $((client_y + $(scaled 250)))
sleep 1

if ((QZ_DPI == 96)) && [[ -z ${QZ_HIGH_CONTRAST:-} ]]; then
    expect_probe udTS "Trefferstufe" 52 10
    expect_probe udw6 "Anzahl W6" 52 1
    expect_probe imgP "Wahrscheinlichkeitsverteilung" 17 \
        "P(X>k) für k = 0 bis 20; unter dem Zeiger: P(X>10)=0,4"
    echo "after a distribution: the new values and the chart's description"

    # The threshold's upper arrow (udS at 115,15 of the client) held down.
    xdotool mousemove $((client_x + 120)) $((client_y + 18))
    sleep 0.3
    start_ns=$(date +%s%N)
    xdotool mousedown 1 sleep 1.45 mouseup 1
    held_ms=$((($(date +%s%N) - start_ns) / 1000000))
    value=$(probe_line udS | cut -f4)
    # 400 ms before the first repeat, then one each 100 ms: about 12 steps in 1.45 s (the
    # control's own rate gives about a hundred). A loaded machine delays the timer and gives
    # fewer, never more: so at most that many, and at least the press's own step.
    expected=$((10 + 1 + (held_ms >= 400 ? (held_ms - 400) / 100 + 1 : 0)))
    ((value >= 11 && value <= expected + 2)) ||
        session_fail "held $held_ms ms, the threshold went from 10 to $value, not at most $expected"
    echo "the held arrow: $held_ms ms from 10 to $value (at most about $expected)"
fi

whole_client
if [[ -n ${QZ_HIGH_CONTRAST:-} ]]; then
    # The marks at chart row 100 on imgcy (client columns 10 to 13) and column 152 on imgcx
    # (client rows 357 to 360), on a black face.
    [[ $face == 000000 ]] || session_fail "the high-contrast face is $face, not black"
    for at in "10 250" "13 250" "167 357" "167 360"; do
        got=$(pixel "$(scaled "${at% *}")" "$(scaled "${at#* }")")
        [[ $got == FFFFFF ]] || session_fail "the pointer mark at $at is $got on the black face"
    done
    echo "high contrast: the pointer marks white on the black face"
fi

# Every line of the chart one width: the runs of the bottom ticks across, of the left ticks
# and of the curve's first (flat) segment down. The chart (imgP at 15,150 of the client)
# starts at the area's place plus the strip's five design columns in whole-pixel blocks.
cx=$(($(scaled 10) + 5 * QZ_DPI / 96))
cy=$(scaled 150)
runs() { # colour, "across" or "down", x0 x1 y0 y1 in chart screen pixels: the run lengths
    awk -v colour="$1" -v way="$2" -v cx="$cx" -v cy="$cy" -v x0="$3" -v x1="$4" -v y0="$5" -v y1="$6" '
        $3 == colour { x = $1 - cx; y = $2 - cy
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) on[x " " y] = 1 }
        END {
            for (p in on) { split(p, a, " "); x = a[1]; y = a[2]
                if (way == "across" && !((x - 1) " " y in on)) { n = 0; while ((x + n) " " y in on) n++; len[n] = 1 }
                if (way == "down" && !(x " " (y - 1) in on)) { n = 0; while (x " " (y + n) in on) n++; len[n] = 1 }
            }
            for (n in len) printf "%s ", n
        }' "$session_dir/client.txt"
}
bottom=$((204 * QZ_DPI / 96))
ticks_across=$(runs 0000FF across 0 100000 "$bottom" 100000)
ticks_down=$(runs 0000FF down 0 $((2 * QZ_DPI / 96)) 0 $((bottom - 4)))
curve_down=$(runs FF0000 down 0 $((14 * QZ_DPI / 96)) 0 $((QZ_DPI / 24)))
for what in "bottom ticks:$ticks_across" "left ticks:$ticks_down" "flat curve:$curve_down"; do
    lengths=${what#*:}
    [[ $lengths == "$block " ]] ||
        session_fail "at $QZ_DPI dpi the ${what%%:*} are drawn ${lengths}pixels thick, not $block"
done
echo "at $QZ_DPI dpi every tick and the flat curve $block pixels thick"
echo "PASS"
