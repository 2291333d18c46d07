#!/usr/bin/env bash
# Checks built packages without installing them: unpacked into a temporary folder, the
# package tests (debian/tests) run on its programs, its manual pages render, and its pQZ
# opens its window, with the icon, in a private Xvfb. Needs the packages that
# scripts/package.sh installs.
# Usage: scripts/package-smoke.sh PACKAGE.deb... (the paths scripts/package.sh prints)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(($# > 0)) || { echo "usage: $0 PACKAGE.deb..." >&2; exit 2; }
# shellcheck source=lib/session.sh
source "$root/scripts/lib/session.sh"

start_x
unpacked=$session_dir/root
for deb in "$@"; do
    [[ -f $deb ]] || session_fail "no package $deb"
    dpkg-deb -x "$deb" "$unpacked"
    echo "unpacked $deb"
done
for program in qzcalc pQZ; do
    [[ -x $unpacked/usr/bin/$program ]] || session_fail "no package holds usr/bin/$program"
done

# The tests an installed package gets (autopkgtest), on the unpacked programs; the desktop
# test starts its own X server.
for test in qzcalc desktop; do
    (cd "$root" && PATH=$unpacked/usr/bin:$PATH "debian/tests/$test") ||
        session_fail "debian/tests/$test failed"
done

for page in qzcalc pQZ; do
    file=$unpacked/usr/share/man/man1/$page.1.gz
    # In the C locale: its words are read, and a missing locale would be a warning.
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" >"$session_dir/$page.txt" \
        2>"$session_dir/$page.err" ||
        session_fail "man -l $file failed: $(cat "$session_dir/$page.err")"
    [[ ! -s $session_dir/$page.err ]] || session_fail "man -l $file warns: $(cat "$session_dir/$page.err")"
    grep -q '^EXIT STATUS' "$session_dir/$page.txt" || session_fail "$page.1 has no EXIT STATUS"
done
grep -q -- '--decimal-separator C' "$session_dir/qzcalc.txt" ||
    session_fail "qzcalc.1 does not describe --decimal-separator"
echo "manual pages render"

start_program "$unpacked/usr/bin/pQZ"
echo "pQZ shows its window ${window_width}x$window_height"
# The window carries the program's icon in every size, and the class that the desktop
# entry names.
icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[[ $icons == "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) " ]] ||
    session_fail "the main window's icons: '$icons'"
class=$(xprop -id "$window" WM_CLASS)
entry=$(grep '^StartupWMClass=' "$unpacked"/usr/share/applications/*.desktop | cut -d= -f2)
[[ $class == *"\"$entry\""* ]] || session_fail "window class $class, the desktop entry says $entry"
echo "the window has the icon and the class $entry"
echo "package smoke test passed"
