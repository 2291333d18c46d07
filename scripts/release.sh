#!/usr/bin/env bash
# Builds every deliverable of the checked-out commit into dist/: the Debian packages (qzcalc,
# qz-rechner and their -dbgsym), the Windows installer and the zip of pQZ.exe, the page in one
# HTML file, the site as one archive (when scripts/build-site.sh exists), and SHA256SUMS over
# them. The version is debian/changelog's, in every file. Refuses a checkout with changes, so
# that what it builds is what the commit holds. Installs what is missing first; reuses the
# builds of the other scripts (build-mingw/qz, build-web/qz) where CI made them. Progress
# goes to standard error; standard output gets the paths of the files, sorted by name as in
# SHA256SUMS, SHA256SUMS last.
# Usage: scripts/release.sh [PACKAGE.deb...]   (the packages scripts/package.sh printed; when
# none are given it runs scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
say() { echo "release: $*" >&2; }

scripts/install-packages.sh dpkg-dev git
changes=$(git status --porcelain --untracked-files=no)
[[ -z $changes ]] || { say "the checkout has changes; commit them first:"; echo "$changes" >&2; exit 1; }
version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
# Every file time that a deliverable stores is the commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
say "version $version, commit $(git rev-parse --short HEAD)"

dist=$root/dist
rm -rf "$dist"
mkdir -p "$dist"
files=()
add() { # source [name in dist/]
    local name=${2:-$(basename "$1")}
    cp "$1" "$dist/$name"
    chmod 0644 "$dist/$name"
    files+=("$name")
}

# --- The Debian packages ---------------------------------------------------------------------
if (($#)); then
    debs=("$@")
else
    mapfile -t debs < <(scripts/package.sh)
fi
((${#debs[@]} == 4)) || { say "expected 4 packages, got: ${debs[*]}"; exit 1; }
for deb in "${debs[@]}"; do
    [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
        { say "$deb is not version $version"; exit 1; }
    add "$deb"
done
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$dist/qzcalc_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb" "$unpacked"
said=$("$unpacked/usr/bin/qzcalc" --version)
[[ $said == "qzcalc $version" ]] || { say "the packaged qzcalc says '$said'"; exit 1; }

# --- Windows: the installer and the zip -------------------------------------------------------
mapfile -t windows < <(scripts/package-windows.sh)
((${#windows[@]} == 3)) || { say "scripts/package-windows.sh printed: ${windows[*]}"; exit 1; }
[[ $(basename "${windows[2]}") == "QZ-Rechner-Setup-$version.exe" ]] ||
    { say "the installer is ${windows[2]}"; exit 1; }
add "${windows[2]}"
add "${windows[1]}"

# --- The page --------------------------------------------------------------------------------
if [[ -f build-web/qz/CMakeCache.txt ]]; then
    # The WebAssembly build of scripts/test-platforms.sh: the page only, as scripts/test-web.sh.
    NODE_PATH=/usr/share/nodejs cmake --build build-web/qz --parallel "$(nproc)" --target qz_page >&2
    page=$root/build-web/qz/ui/web/qz-rechner.html
else
    page=$(scripts/build-web.sh --no-tests | tail -n 1)
fi
add "$page" "qz-rechner-$version.html"

# --- The site, one archive: names sorted, the commit's time, no owners -----------------------
if [[ -x scripts/build-site.sh ]]; then
    site=$(scripts/build-site.sh | tail -n 1)
    [[ -d $site ]] || { say "scripts/build-site.sh printed no folder: $site"; exit 1; }
    archive=qz-rechner-site-$version.tar.gz
    tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --mode=u=rwX,go=rX --format=gnu -C "$(dirname "$site")" -cf - "$(basename "$site")" |
        gzip -9n >"$dist/$archive"
    files+=("$archive")
fi

# One order however the script was called (the packages in any order): the names, bytewise.
mapfile -t files < <(printf '%s\n' "${files[@]}" | LC_ALL=C sort)
(cd "$dist" && sha256sum -- "${files[@]}" >SHA256SUMS)
for name in "${files[@]}" SHA256SUMS; do
    say "$(printf '%9d' "$(stat -c %s "$dist/$name")") $name"
done
for name in "${files[@]}" SHA256SUMS; do
    echo "$dist/$name"
done
