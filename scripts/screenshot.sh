#!/usr/bin/env bash
# The README's picture: the program in a private Xvfb after step 10 and "Verteilung", the
# pointer over the chart. Needs a build (scripts/build.sh) and the packages of
# scripts/install-deps.sh. Usage: scripts/screenshot.sh [pQZ] [output.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/ui/qt/pQZ}
output=${2:-$root/docs/screenshot.png}
[[ -x $program ]] || { echo "no program at $program: build first (scripts/build.sh)" >&2; exit 1; }
# shellcheck source=lib/session.sh
source "$root/scripts/lib/session.sh"

start_x
start_program "$program"
click_client 40 19 7   # the step's upper arrow: 3 -> 10
click_client 295 120   # "Verteilung"
# The pointer over chart column 152 (imgP at 15,150 of the client): marks and readout.
xdotool mousemove $((client_x + 15 + 152)) $((client_y + 150 + 100))
sleep 1
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "wrote $output"
