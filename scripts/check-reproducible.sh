#!/usr/bin/env bash
# Builds every deliverable twice from one commit, each time in a fresh clone, and compares
# them byte for byte: the Debian packages from a plain `dpkg-buildpackage -us -uc -b`, then
# with scripts/release.sh (given those packages) the Windows installer and zip, pQZ.exe and
# qzcalc.exe, the page and the site's archive (whose names, bytes and modes are the site
# folder's). The second build differs in everything a build should not depend on: the clone's
# path and file times, the umask, the time zone and the locale. Each clone must also be as
# checked out again after `debian/rules clean`. Two release builds long, so not part of CI;
# needs the build dependencies (scripts/package.sh installs them).
# Usage: scripts/check-reproducible.sh [COMMIT]   (default: HEAD)
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
dpkg-checkbuilddeps || { echo "scripts/package.sh installs the build dependencies" >&2; exit 1; }

work=$(mktemp -d /tmp/qz-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT

# build NAME CLONE-PATH [VARIABLE=VALUE...]: the packages of $commit in $work/NAME/.
build() {
    local name=$1 clone=$2
    shift 2
    git clone --quiet --no-checkout "$(pwd)" "$clone"
    git -C "$clone" checkout --quiet "$commit"
    echo "build $name in $clone ${*:-}" >&2
    (cd "$clone" && env "$@" dpkg-buildpackage -us -uc -b) >"$work/$name.log" 2>&1 ||
        { tail -n 30 "$work/$name.log" >&2; echo "build $name failed" >&2; exit 1; }
    (cd "$clone" && debian/rules clean) >>"$work/$name.log" 2>&1
    local left
    left=$(git -C "$clone" status --porcelain --ignored)
    [[ -z $left ]] || { echo "debian/rules clean left in $clone:" >&2; echo "$left" >&2; exit 1; }
    mkdir -p "$work/$name"
    mv "$(dirname "$clone")"/*.deb "$work/$name/"
    (cd "$clone" && env "$@" scripts/release.sh "$work/$name"/*.deb) >"$work/$name.release" \
        2>>"$work/$name.log" || { tail -n 30 "$work/$name.log" >&2; echo "release $name failed" >&2; exit 1; }
    mkdir -p "$work/$name/release"
    # The packages in dist/ are those above.
    find "$clone/dist" -maxdepth 1 -type f ! -name '*.deb' -exec cp -t "$work/$name/release/" {} +
    cp "$clone"/build-windows/ui/win32/pQZ.exe "$clone"/build-windows/cli/qzcalc.exe "$work/$name/release/"
}

locale=C.UTF-8
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then locale=de_DE.UTF-8; fi
mkdir -p "$work/a" "$work/b/deeper/path"
build first "$work/a/qz-rechner" TZ=UTC LC_ALL=C
sleep 2 # other file times in the second clone
(umask 0002 && build second "$work/b/deeper/path/source" TZ=Pacific/Kiritimati LC_ALL="$locale")

status=0
for file in "$work"/first/*.deb "$work"/first/release/*; do
    name=${file#"$work"/first/}
    if cmp -s "$file" "$work/second/$name"; then
        echo "same bytes: $name ($(sha256sum <"$file" | cut -c1-16))"
    else
        echo "DIFFERENT: $name"
        case $name in
        *.deb) diff <(dpkg-deb -c "$file") <(dpkg-deb -c "$work/second/$name") || true ;;
        *.tar.gz) diff <(tar -tvzf "$file") <(tar -tvzf "$work/second/$name") || true ;;
        *.zip) diff <(unzip -Z -l "$file") <(unzip -Z -l "$work/second/$name") || true ;;
        *) cmp "$file" "$work/second/$name" || true ;;
        esac
        status=1
    fi
done
for set in . release; do
    [[ $(ls "$work/first/$set") == "$(ls "$work/second/$set")" ]] ||
        { echo "different sets of files in $set" >&2; exit 1; }
done
exit "$status"
