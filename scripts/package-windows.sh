#!/usr/bin/env bash
# Cross-builds pQZ.exe with MinGW-w64 (one static, stripped file) and packs it twice: a .zip
# with the bare program and the NSIS installer QZ-Rechner-Setup-<version>.exe. Installs what
# is missing first. Builds in build-mingw/qz when scripts/test-platforms.sh made it (the same
# toolchain and options), else in build-windows/. Progress goes to standard error; standard
# output gets three lines: the paths of pQZ.exe, of the zip and of the installer, in this
# order: installer=$(scripts/package-windows.sh | tail -n1).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

"$root/scripts/install-packages.sh" cmake g++-mingw-w64-x86-64-posix nsis zip \
    binutils-mingw-w64-x86-64

# The presets mingw and windows (CMakePresets.json) differ only in the tests.
if [[ -f build-mingw/qz/CMakeCache.txt ]]; then
    build=$root/build-mingw/qz
    cmake --preset mingw >&2
else
    build=$root/build-windows
    cmake --preset windows >&2
fi
cmake --build "$build" --parallel "$(nproc)" --target pQZ >&2
exe=$build/ui/win32/pQZ.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }

# One file: only DLLs that every Windows has.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort)
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
while read -r dll; do
    [[ $dll =~ $allowed ]] || { echo "pQZ.exe imports $dll" >&2; exit 1; }
done <<<"$imports"
echo "pQZ.exe imports: $(tr '\n' ' ' <<<"$imports")" >&2

out=$build/package
rm -rf "$out"
mkdir -p "$out"
zip_file=$out/QZ-Rechner-$version-win64.zip
(cd "$(dirname "$exe")" && zip -q -X -j "$zip_file" pQZ.exe)
# The installer's texts from the catalog, UTF-8 with the byte-order mark makensis reads it by.
catalog_text() {
    sed -n "s/^QZ_TEXT($1, \"\(.*\)\")\$/\1/p" "$root/window/texts.inc"
}
texts=$out/texts.nsh
{
    printf '\xef\xbb\xbf'
    echo "!define PRODUCT \"$(catalog_text InfoTitle)\""
    echo "!define TEXT_INSTALL_RUNNING \"$(catalog_text InstallWhileRunning | sed 's/%s/${PRODUCT}/')\""
    echo "!define TEXT_UNINSTALL_RUNNING \"$(catalog_text UninstallWhileRunning | sed 's/%s/${PRODUCT}/')\""
} >"$texts"
installer=$out/QZ-Rechner-Setup-$version.exe
makensis -V2 -DVERSION="$version" -DEXE="$exe" -DICON="$root/data/icons/org.example.qzrechner.ico" \
    -DTEXTS="$texts" -DOUTFILE="$installer" "$root/ui/win32/installer.nsi" >&2
echo "$exe"
echo "$zip_file"
echo "$installer"
