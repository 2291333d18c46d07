#!/usr/bin/env bash
# Builds the Debian packages qzcalc and qz-rechner (and their -dbgsym packages) with
# dpkg-buildpackage from a copy of the sources in build-package/, and checks what it made:
# the build flags, the dependencies of qzcalc, lintian on the .changes, the desktop entry,
# the AppStream metadata and the manual pages. Installs what is missing first. Progress goes
# to standard error; standard output gets the paths of the packages, one a line, the desktop
# package qz-rechner last: debs=($(scripts/package.sh)).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-package

packages=(
    # dpkg-buildpackage, dpkg-checkbuilddeps, dpkg-parsechangelog
    dpkg-dev
    # checking the packages
    lintian desktop-file-utils appstream man-db
    # the smoke test (scripts/package-smoke.sh and debian/tests): X server, window properties
    # and the window-close helper
    xvfb xauth xdotool x11-utils g++ libx11-dev
)
scripts/install-packages.sh "${packages[@]}"
# The build dependencies as debian/control names them, those that are missing.
# Its words are read, so in the C locale's, also where the caller's locale is missing.
unmet=$(LC_ALL=C.UTF-8 dpkg-checkbuilddeps 2>&1 >/dev/null |
    sed -n 's/.*Unmet build dependencies: //p') || true
if [[ -n $unmet ]]; then
    # "cmake (>= 3.25) debhelper-compat (= 13)" -> "cmake debhelper"
    read -ra names <<<"$(sed -E 's/\([^)]*\)//g; s/\|/ /g; s/:native//g' <<<"$unmet")"
    names=("${names[@]/#debhelper-compat/debhelper}")
    scripts/install-packages.sh "${names[@]}"
fi

# The packages' version, which CMakeLists.txt reads from the same line.
version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
# Every time stamp in the packages is the changelog's, so the same sources give the same bytes.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
export SOURCE_DATE_EPOCH

# dpkg-buildpackage builds in the source tree and puts the packages beside it: a copy of the
# tracked and new files (no build folders) in build-package/qz-rechner-VERSION, so the
# packages land in build-package/ and nothing is written outside the project.
rm -rf "$out"
src=$out/qz-rechner-$version
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$src"

echo "Building the packages (log: $out/build.log)" >&2
# As Debian's builders build: no generator or compiler launcher from the caller. Only with
# QZ_PACKAGE_CCACHE=1 (CI, which builds the same sources again and again) through ccache,
# whose objects are the compiler's own: paths count from the copy, so that another clone's
# objects match, as Debian's flags map the copy's path away (-ffile-prefix-map).
launcher=(-u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER)
if [[ ${QZ_PACKAGE_CCACHE:-} == 1 ]] && command -v ccache >/dev/null; then
    launcher=(CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
        CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=true)
    echo "Compiling through ccache (QZ_PACKAGE_CCACHE=1)" >&2
fi
(cd "$src" && env -u CMAKE_GENERATOR "${launcher[@]}" \
    dpkg-buildpackage -us -uc -b -J"$(nproc)") >"$out/build.log" 2>&1 ||
    { tail -n 40 "$out/build.log" >&2; echo "dpkg-buildpackage failed" >&2; exit 1; }
changes=$(ls "$out"/qz-rechner_"$version"_*.changes)
mapfile -t debs < <(sed -n '/^Files:/,/^[^ ]/s/^ .* \([^ ]*\.deb\)$/\1/p' "$changes")
((${#debs[@]} == 4)) || { echo "expected 4 packages in $changes, got: ${debs[*]}" >&2; exit 1; }
deb_of() { echo "$out/${1}_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"; }
qzcalc=$(deb_of qzcalc)
desktop=$(deb_of qz-rechner)

# Debian's optimisation and debug flags, not the Release type's -O3, and the project's own
# rounding flags after them.
compile=$(grep -m1 -- '-c .*/cli/main\.cpp' "$out/build.log") ||
    { echo "no compile line of cli/main.cpp in the build log" >&2; exit 1; }
for flag in -O2 -g -ffp-contract=off -fno-fast-math; do
    [[ " $compile " == *" $flag "* ]] || { echo "qzcalc compiled without $flag" >&2; exit 1; }
done
[[ " $compile " != *" -O3 "* ]] || { echo "qzcalc compiled with -O3" >&2; exit 1; }

# A script user installs qzcalc without the graphical stack.
depends=$(dpkg-deb -f "$qzcalc" Depends)
if grep -Eqi 'qt|x11|xcb|fonts' <<<"$depends"; then
    echo "qzcalc depends on $depends" >&2
    exit 1
fi

# pQZ speaks to the X server itself (the info window's type, the display check) only when the
# build found libxcb; without it the program would build and lose that quietly.
[[ $(dpkg-deb -f "$desktop" Depends) == *libxcb1* ]] ||
    { echo "pQZ was built without libxcb" >&2; exit 1; }

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for deb in "$qzcalc" "$desktop"; do dpkg-deb -x "$deb" "$unpacked"; done
said=$("$unpacked/usr/bin/qzcalc" --version)
[[ $said == "qzcalc $version" ]] || { echo "the packaged qzcalc says '$said'" >&2; exit 1; }
# The AppStream metadata lists each release with its own words, so the newest is written
# there by hand: it must be the changelog's.
newest=$(grep -o -m1 '<release version="[^"]*"' "$unpacked"/usr/share/metainfo/*.metainfo.xml)
[[ $newest == "<release version=\"$version\"" ]] ||
    { echo "the AppStream metadata's newest release is not $version: $newest" >&2; exit 1; }
echo "Checking the desktop entry" >&2
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop >&2
# --no-net: the project's web addresses are not reachable from the build machines.
echo "Checking the AppStream metadata" >&2
appstreamcli validate --no-net --pedantic "$unpacked"/usr/share/metainfo/*.metainfo.xml >&2
appstreamcli validate-tree --no-net "$unpacked" >&2
echo "Checking the manual pages" >&2
for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
    # Any word on standard error fails the page: a locale this machine lacks would give one.
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || { echo "$page: $warnings" >&2; exit 1; }
done
echo "Checking the packages with lintian" >&2
status=0
findings=$(lintian --fail-on error,warning --display-info "$changes" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$findings" >&2 || true
((status == 0)) || { echo "lintian found errors or warnings in $changes" >&2; exit 1; }

for deb in "$qzcalc" "$desktop"; do
    echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, installed" \
        "$(dpkg-deb -f "$deb" Installed-Size) KiB; Depends: $(dpkg-deb -f "$deb" Depends)" >&2
done
for deb in "${debs[@]}"; do
    [[ $out/$deb == "$qzcalc" || $out/$deb == "$desktop" ]] || echo "$out/$deb"
done
echo "$qzcalc"
echo "$desktop"
