#!/usr/bin/env bash
# The installer under wine, silently (/S): pQZ.exe in Program Files, the Start-menu entry and
# the uninstaller entry are there; the uninstaller (/S) removes all three. Argument: the
# installer.
set -euo pipefail
installer=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/session.sh
source "$here/../../scripts/lib/session.sh"
# shellcheck source=../../scripts/lib/win32_session.sh
source "$here/../../scripts/lib/win32_session.sh"

start_x
trap 'stop_wine; session_cleanup' EXIT
start_wine_prefix
drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/QZ-Rechner"
link="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Wahrscheinlichkeitsrechner QZ.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QZ-Rechner'

bounded 120 "the installer" wine "$installer" /S || session_fail "the installer failed"
[[ -f $folder/pQZ.exe ]] || session_fail "no pQZ.exe in Program Files"
[[ -f $folder/Deinstallieren.exe ]] || session_fail "no uninstaller"
[[ -f $link ]] || session_fail "no Start-menu entry"
bounded 30 "wine reg query" wine reg query "$key" /v DisplayName 2>/dev/null | grep -q 'Wahrscheinlichkeitsrechner QZ' ||
    session_fail "no uninstaller entry"
echo "installed: $folder/pQZ.exe, the Start-menu entry and the uninstaller entry"

# The uninstaller copies itself away and returns at once; its copy does the work.
bounded 60 "the uninstaller" wine "$(winepath -w "$folder/Deinstallieren.exe")" /S ||
    session_fail "the uninstaller failed"
removed() { [[ ! -e $folder && ! -e $link ]]; }
wait_for 60 removed || session_fail "the uninstaller left $(ls "$folder" "$link" 2>&1 | tr '\n' ' ')"
entry_gone() { ! bounded 30 "wine reg query" wine reg query "$key" >/dev/null 2>&1; }
wait_for 30 entry_gone || session_fail "the uninstaller entry stayed"
echo "uninstalled: folder, Start-menu entry and uninstaller entry removed"
echo "PASS"
