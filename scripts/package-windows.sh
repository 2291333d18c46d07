#!/usr/bin/env bash
# Cross-builds pQZ.exe with MinGW-w64 (one static, stripped file) and packs it twice: a .zip
# with the bare program and the NSIS installer QZ-Rechner-Setup-<version>.exe. One commit
# gives the same bytes in every clone: the zip's and the installer's file time is
# SOURCE_DATE_EPOCH (the commit's time unless set), and the exes carry no link time. Also
# builds qzcalc.exe (beside pQZ.exe in the build's cli/). Installs what is missing first. Builds in build-mingw/qz when scripts/test-platforms.sh made it (the same
# toolchain and options), else in build-windows/. Progress goes to standard error; standard
# output gets three lines: the paths of pQZ.exe, of the zip and of the installer, in this
# order: installer=$(scripts/package-windows.sh | tail -n1).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

"$root/scripts/install-packages.sh" cmake ninja-build ccache g++-mingw-w64-x86-64-posix nsis zip \
    binutils-mingw-w64-x86-64

# The presets mingw and windows (CMakePresets.json) differ only in the tests.
if [[ -f build-mingw/qz/CMakeCache.txt ]]; then
    build=$root/build-mingw/qz
    cmake --preset mingw >&2
else
    build=$root/build-windows
    cmake --preset windows >&2
fi
cmake --build "$build" --parallel "$(nproc)" --target pQZ qzcalc qz_installer_texts >&2
exe=$build/ui/win32/pQZ.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }

# One file: only DLLs that every Windows has.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort)
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
while read -r dll; do
    [[ $dll =~ $allowed ]] || { echo "pQZ.exe imports $dll" >&2; exit 1; }
done <<<"$imports"
echo "pQZ.exe imports: $(tr '\n' ' ' <<<"$imports")" >&2
# Paths past 259 characters where Windows allows them: the program's manifest says so.
grep -qa '<longPathAware[^>]*>true</longPathAware>' "$exe" ||
    { echo "pQZ.exe's manifest does not declare longPathAware" >&2; exit 1; }

# The packed file's time and mode are the commit's, not the build's: zip and NSIS store both.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
        SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
fi
out=$build/package
rm -rf "$out"
mkdir -p "$out/files"
install -m 0755 "$exe" "$out/files/pQZ.exe"
touch -d "@$SOURCE_DATE_EPOCH" "$out/files/pQZ.exe"
zip_file=$out/QZ-Rechner-$version-win64.zip
# -X: no extra fields (owner, UTC times); the DOS time that is left is local time, so UTC.
(cd "$out/files" && TZ=UTC zip -q -X -D "$zip_file" pQZ.exe)
# The installer's texts from the catalog, written by the build (qz_windows_texts).
texts=$build/ui/win32/texts.nsh
installer=$out/QZ-Rechner-Setup-$version.exe
# VIProductVersion takes four numbers.
numbers=$version.0.0.0
numbers=$(cut -d. -f1-4 <<<"$numbers")
makensis -V2 -DVERSION="$version" -DVERSION_NUMBERS="$numbers" -DEXE="$out/files/pQZ.exe" \
    -DICON="$root/data/icons/org.example.qzrechner.ico" -DTEXTS="$texts" -DOUTFILE="$installer" \
    "$root/ui/win32/installer.nsi" >&2
echo "$exe"
echo "$zip_file"
echo "$installer"
