#!/usr/bin/env bash
# The installer under wine, silently (/S): pQZ.exe in Program Files, the Start-menu entry and
# the uninstaller entry (with the size of the two files) are there. While the installed program runs, the installer and the
# uninstaller refuse: exit code 2 when silent (the uninstaller's own code with _?=, as its
# usual start hands the work to a copy and returns at once), a message otherwise, and
# nothing replaced or removed. Once the program has ended, the uninstaller (/S) removes all
# three. An install put elsewhere (/D=) is found by its entry and upgraded there by the next
# installer, and removed from there. Argument: the installer.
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
# entry NAME: the value NAME of the uninstall entry, as reg prints it.
entry() {
    bounded 30 "wine reg query" wine reg query "$key" /v "$1" 2>/dev/null |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p" | tr -d '\r'
}
# The entry's size in KiB against the two files in a folder.
check_size() {
    local files=$(($(stat -c %s "$1/pQZ.exe") + $(stat -c %s "$1/Deinstallieren.exe")))
    local size
    size=$(entry EstimatedSize)
    [[ $size == 0x* ]] || session_fail "no EstimatedSize in the uninstaller entry: '$size'"
    (((size) == (files + 1023) / 1024)) ||
        session_fail "EstimatedSize $((size)) KiB for $files bytes of files"
    echo "EstimatedSize: $((size)) KiB for $files bytes of files"
}

bounded 120 "the installer" wine "$installer" /S || session_fail "the installer failed"
[[ -f $folder/pQZ.exe ]] || session_fail "no pQZ.exe in Program Files"
[[ -f $folder/Deinstallieren.exe ]] || session_fail "no uninstaller"
[[ -f $link ]] || session_fail "no Start-menu entry"
bounded 30 "wine reg query" wine reg query "$key" /v DisplayName 2>/dev/null | grep -q 'Wahrscheinlichkeitsrechner QZ' ||
    session_fail "no uninstaller entry"
echo "installed: $folder/pQZ.exe, the Start-menu entry and the uninstaller entry"
check_size "$folder"

uninstaller=$(winepath -w "$folder/Deinstallieren.exe")
# _?= runs the uninstaller in place and gives its exit code; it takes the folder unquoted,
# and wine quotes an argument with a space, so the folder's short name.
in_place="_?=$(winepath -s "$(winepath -w "$folder")")"
start_wine_program "$folder/pQZ.exe"
touch -d '2001-01-01' "$folder/pQZ.exe"
set +e
bounded 120 "the installer" wine "$installer" /S
status=$?
bounded 60 "the uninstaller" wine "$uninstaller" /S "$in_place"
un_status=$?
set -e
((status == 2)) || session_fail "the installer ended with $status while the program ran, not 2"
((un_status == 2)) || session_fail "the uninstaller ended with $un_status while the program ran, not 2"
[[ $(stat -c %Y "$folder/pQZ.exe") == $(date -d 2001-01-01 +%s) ]] ||
    session_fail "the installer replaced the running pQZ.exe"
bounded 60 "the uninstaller" wine "$uninstaller" /S ||
    session_fail "the uninstaller's usual start failed"
sleep 5
[[ -f $folder/pQZ.exe && -f $folder/Deinstallieren.exe && -f $link ]] ||
    session_fail "the uninstaller removed files while the program ran"
bounded 30 "wine reg query" wine reg query "$key" /v DisplayName >/dev/null 2>&1 ||
    session_fail "the uninstaller removed its entry while the program ran"
echo "while the program runs: installer and uninstaller refuse silently with exit code 2"

# Not silent: the message, which OK closes; then the same refusal.
bounded 60 "the uninstaller with its message" wine "$uninstaller" "$in_place" &
refusing=$!
message_box() {
    box=$(xdotool search --onlyvisible --name 'Deinstallation' 2>/dev/null | head -n1) || true
    [[ -n $box ]]
}
wait_for 60 message_box || session_fail "no message while the program runs"
xdotool windowactivate "$box" 2>/dev/null || true
sleep 0.5
xdotool key --window "$box" Return 2>/dev/null
set +e
wait "$refusing"
status=$?
set -e
((status == 2)) || session_fail "the uninstaller ended with $status after its message, not 2"
[[ -f $folder/pQZ.exe ]] || session_fail "the uninstaller removed pQZ.exe after its message"
echo "the uninstaller's message shown; nothing removed"

# The program ends; now the uninstaller may work.
click_design 2 2
xdotool key alt+F4
program_gone() { ! running "$program_pid"; }
wait_for 30 program_gone || session_fail "the program did not end"
program_pid=""
sleep 1

# The uninstaller copies itself away and returns at once; its copy does the work.
bounded 60 "the uninstaller" wine "$uninstaller" /S || session_fail "the uninstaller failed"
removed() { [[ ! -e $folder && ! -e $link ]]; }
wait_for 60 removed || session_fail "the uninstaller left $(find "$folder" "$link" -maxdepth 1 2>/dev/null | tr '
' ' ')"
entry_gone() { ! bounded 30 "wine reg query" wine reg query "$key" >/dev/null 2>&1; }
wait_for 30 entry_gone || session_fail "the uninstaller entry stayed"
echo "uninstalled: folder, Start-menu entry and uninstaller entry removed"

# Installed elsewhere, then upgraded without /D=: in that folder, not in Program Files.
tools="$drive_c/Tools/QZ"
bounded 120 "the installer with /D=" wine "$installer" /S '/D=C:\Tools\QZ' ||
    session_fail "the installer with /D= failed"
[[ -f $tools/pQZ.exe && ! -e $folder ]] || session_fail "/D=C:\Tools\QZ did not install there"
[[ $(entry InstallLocation) == 'C:\Tools\QZ' ]] ||
    session_fail "InstallLocation '$(entry InstallLocation)' after /D=C:\Tools\QZ"
check_size "$tools"
touch -d '2001-01-01' "$tools/pQZ.exe"
bounded 120 "the upgrade" wine "$installer" /S || session_fail "the upgrade failed"
[[ ! -e $folder ]] || session_fail "the upgrade installed into Program Files beside C:\Tools\QZ"
[[ $(stat -c %Y "$tools/pQZ.exe") != $(date -d 2001-01-01 +%s) ]] ||
    session_fail "the upgrade did not replace C:\Tools\QZ\pQZ.exe"
[[ $(entry InstallLocation) == 'C:\Tools\QZ' ]] ||
    session_fail "InstallLocation '$(entry InstallLocation)' after the upgrade"
[[ $(entry UninstallString) == '"C:\Tools\QZ\Deinstallieren.exe"' ]] ||
    session_fail "UninstallString '$(entry UninstallString)' after the upgrade"
[[ -f $link ]] || session_fail "no Start-menu entry after the upgrade"
echo "upgraded in place: C:\Tools\QZ, found through the uninstaller entry"
bounded 60 "the uninstaller" wine "$(winepath -w "$tools/Deinstallieren.exe")" /S ||
    session_fail "the uninstaller in C:\Tools\QZ failed"
removed_elsewhere() { [[ ! -e $tools && ! -e $link ]]; }
wait_for 60 removed_elsewhere || session_fail "the uninstaller left $(find "$tools" "$link" -maxdepth 1 2>/dev/null | tr '
' ' ')"
wait_for 30 entry_gone || session_fail "the uninstaller entry stayed after C:\Tools\QZ"
echo "uninstalled from C:\Tools\QZ"
echo "PASS"
