#!/usr/bin/env bash
# Builds the Debian packages twice from one commit, each time with a plain
# `dpkg-buildpackage -us -uc -b` in a fresh clone, and compares the .deb files byte for byte.
# The second build differs in everything a build should not depend on: the clone's path and
# file times, the umask, the time zone and the locale. Each clone must also be as checked
# out again after `debian/rules clean`. Two package builds long (about 5 minutes on two
# cores), so not part of CI; needs the build dependencies (scripts/package.sh installs them).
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
}

locale=C.UTF-8
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then locale=de_DE.UTF-8; fi
mkdir -p "$work/a" "$work/b/deeper/path"
build first "$work/a/qz-rechner" TZ=UTC LC_ALL=C
sleep 2 # other file times in the second clone
(umask 0002 && build second "$work/b/deeper/path/source" TZ=Pacific/Kiritimati LC_ALL="$locale")

status=0
for deb in "$work"/first/*.deb; do
    name=$(basename "$deb")
    if cmp -s "$deb" "$work/second/$name"; then
        echo "same bytes: $name ($(sha256sum <"$deb" | cut -c1-16))"
    else
        echo "DIFFERENT: $name"
        diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$work/second/$name") || true
        status=1
    fi
done
[[ $(ls "$work/first") == "$(ls "$work/second")" ]] || { echo "different package sets" >&2; exit 1; }
exit "$status"
