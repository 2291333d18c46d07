#!/usr/bin/env bash
# Builds the Debian package qz-rechner from a release build in build-package/, with the
# distribution's hardening flags, and checks what it made: the desktop entry, the AppStream
# metadata, the manual pages and the package itself (lintian). Installs what is missing
# first. Its progress goes to standard error; the one line on standard output, printed
# last, is the path of the .deb: deb=$(scripts/package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-package

scripts/install-deps.sh >&2

packages=(
    # making the package: dpkg-shlibdeps finds the dependencies, file tells it the ELF files
    dpkg-dev fakeroot file
    # checking it
    lintian desktop-file-utils appstream man-db
    # the package's smoke test (scripts/package-smoke.sh): the window's properties
    x11-utils
)
"$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" "${packages[@]}"

# Debian's hardening flags (all of them: PIE, bind-now and the rest); the project's own
# flags, -ffp-contract=off among them, come after these and stay in force.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build "$build" --parallel "$(nproc)" >&2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "cpack made no single .deb in $build" >&2; exit 1; }
deb=${debs[0]}

# Check the files as the package holds them.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
echo "Checking the desktop entry" >&2
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop >&2
# --no-net: the project's web addresses are not reachable from the build machines.
echo "Checking the AppStream metadata" >&2
appstreamcli validate --no-net --pedantic "$unpacked"/usr/share/metainfo/*.metainfo.xml >&2
appstreamcli validate-tree --no-net "$unpacked" >&2
echo "Checking the manual pages" >&2
for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || { echo "$page: $warnings" >&2; exit 1; }
done
echo "Checking the package with lintian" >&2
status=0
findings=$(lintian --fail-on error --info "$deb" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$findings" >&2 || true
((status == 0)) || { echo "lintian found errors in $deb" >&2; exit 1; }

echo "Package: $(du -k "$deb" | cut -f1) KiB, installed $(dpkg-deb -f "$deb" Installed-Size) KiB" >&2
echo "$deb"
