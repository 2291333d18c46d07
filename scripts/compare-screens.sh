#!/usr/bin/env bash
# Drives two builds of pQZ through the same chart cases in a private Xvfb and compares the
# main window's (and the info window's) pixels, one picture per case. A change that should
# keep every pixel uses it with the program built before and after.
# Usage: scripts/compare-screens.sh OLD-pQZ NEW-pQZ [folder for the pictures]
# Needs the packages of scripts/install-deps.sh. Exits non-zero when a picture differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
old=${1:?usage: compare-screens.sh OLD-pQZ NEW-pQZ [folder]}
new=${2:?usage: compare-screens.sh OLD-pQZ NEW-pQZ [folder]}
out=${3:-$(mktemp -d "${TMPDIR:-/tmp}/qz-screens.XXXXXX")}
mkdir -p "$out"

# Each case: a name and the actions after the start, in client coordinates of the layout.
# step-up/down, max-up/down, w4-down N: arrow clicks; hold-max-down S: the arrow held S
# seconds; calc, draw: the buttons; point X Y: the pointer over chart pixel (X, Y);
# drag X Y: the left button pressed over the chart and dragged to chart pixel (X, Y).
cases=(
    "start|"
    "step10-readout|step-up 7;calc;draw;point 152 100"
    "step3-max12-ties|max-down 8;draw;point 40 60"
    "empty-pool|w4-down 1;draw;point 200 10"
    "max1-last-column|hold-max-down 4;draw;point 305 150"
    "step50-max100|hold-step-up 6;hold-max-up 10;draw;point 301 30"
    "drag-left-of-chart|step-up 7;draw;drag -40 250"
    "info-window|info"
)

act() { # one action
    local verb=$1 a=${2:-} b=${3:-}
    case $verb in
    step-up) click_client 40 19 "$a" ;;
    step-down) click_client 40 27 "$a" ;;
    max-up) click_client 285 19 "$a" ;;
    max-down) click_client 285 27 "$a" ;;
    w4-down) click_client 25 72 "$a" ;;
    hold-step-up | hold-max-up | hold-max-down)
        local x=40 y=19
        [[ $verb == hold-step-up ]] || x=285
        [[ $verb != hold-max-down ]] || y=27
        xdotool mousemove $((client_x + x)) $((client_y + y)) sleep 0.1 mousedown 1 \
            sleep "$a" mouseup 1
        ;;
    calc) click_client 295 100 ;;
    draw) click_client 295 120 ;;
    # imgP lies at 15,150 of the client.
    point) xdotool mousemove $((client_x + 15 + a)) $((client_y + 150 + b)) ;;
    drag)
        xdotool mousemove $((client_x + 165)) $((client_y + 250)) sleep 0.1 mousedown 1 \
            sleep 0.2 mousemove $((client_x + 15 + a)) $((client_y + 150 + b)) sleep 0.3 \
            mouseup 1
        ;;
    # Clicked, as without a window manager no window has the keyboard: "Hilfe" in the menu
    # bar, then its one item.
    info)
        xdotool mousemove $((window_x + 45)) $((window_y + 8)) sleep 0.1 click 1 sleep 0.5 \
            mousemove $((window_x + 60)) $((window_y + 30)) sleep 0.1 click 1
        ;;
    *) session_fail "unknown action $verb" ;;
    esac
}

shoot_case() { # program name actions → $out/name.<label>.png
    local program=$1 name=$2 actions=$3 label=$4
    (
        # shellcheck source=lib/session.sh
        source "$root/scripts/lib/session.sh"
        start_x
        start_program "$program"
        sleep 0.5
        IFS=';' read -ra steps <<<"$actions"
        for step in "${steps[@]}"; do
            # shellcheck disable=SC2086 # an action and its numbers
            [[ -z $step ]] || act $step
        done
        sleep 0.8
        if [[ $actions == info ]]; then
            info=$(timeout 10 xdotool search --sync --onlyvisible --name "Info" | head -n1) ||
                session_fail "the info window did not appear"
            import -window "$info" "$out/$name.$label.png"
        else
            import -window "$window" "$out/$name.$label.png"
        fi
    )
}

differ=0
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    actions=${entry#*|}
    shoot_case "$old" "$name" "$actions" old
    shoot_case "$new" "$name" "$actions" new
    pixels=$(compare -metric AE "$out/$name.old.png" "$out/$name.new.png" /dev/null 2>&1 || true)
    if [[ $pixels == 0 ]]; then
        echo "same   $name"
    else
        echo "DIFFER $name: $pixels pixels"
        differ=1
    fi
done
echo "pictures in $out"
exit "$differ"
