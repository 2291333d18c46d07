#!/usr/bin/env bash
# The installer under wine, silently (/S): pQZ.exe in Program Files, the Start-menu entry and
# the uninstaller entry are there; the uninstaller (/S) removes all three. Argument: the
# installer.
set -euo pipefail
installer=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
# shellcheck source=win32_session.sh
source "$here/win32_session.sh"

start_x
trap 'stop_wine; session_cleanup' EXIT
start_wine_prefix
drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/QZ-Rechner"
link="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Wahrscheinlichkeitsrechner QZ.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QZ-Rechner'

timeout 120 wine "$installer" /S || session_fail "the installer failed"
[[ -f $folder/pQZ.exe ]] || session_fail "no pQZ.exe in Program Files"
[[ -f $folder/Deinstallieren.exe ]] || session_fail "no uninstaller"
[[ -f $link ]] || session_fail "no Start-menu entry"
wine reg query "$key" /v DisplayName 2>/dev/null | grep -q 'Wahrscheinlichkeitsrechner QZ' ||
    session_fail "no uninstaller entry"
echo "installed: $folder/pQZ.exe, the Start-menu entry and the uninstaller entry"

# The uninstaller copies itself away and returns at once; its copy does the work.
timeout 60 wine "$(winepath -w "$folder/Deinstallieren.exe")" /S || session_fail "the uninstaller failed"
removed() { [[ ! -e $folder && ! -e $link ]]; }
wait_for 60 removed || session_fail "the uninstaller left $(find "$folder" "$link" -maxdepth 1 2>/dev/null | tr '\n' ' ')"
entry_gone() { ! wine reg query "$key" >/dev/null 2>&1; }
wait_for 30 entry_gone || session_fail "the uninstaller entry stayed"
echo "uninstalled: folder, Start-menu entry and uninstaller entry removed"
echo "PASS"
