#!/usr/bin/env bash
# Renders the PNG icons and the Windows icon from the scalable one; run it after changing
# the SVG and commit the results with it (the build itself needs no SVG renderer). Needs
# librsvg2-bin and icoutils (scripts/install-packages.sh installs them when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh librsvg2-bin icoutils
name=org.example.qzrechner
icons=data/icons/hicolor
svg=$icons/scalable/apps/$name.svg
for size in 16 32 48 64 128; do
    mkdir -p "$icons/${size}x$size/apps"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$icons/${size}x$size/apps/$name.png"
done
# pQZ.exe's icon: 16, 32 and 48 pixels as bitmaps, 256 as PNG (as Windows Vista and later
# keep the large size).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rsvg-convert -w 256 -h 256 "$svg" -o "$scratch/256.png"
icotool --create --output="data/icons/$name.ico" \
    "$icons/16x16/apps/$name.png" "$icons/32x32/apps/$name.png" "$icons/48x48/apps/$name.png" \
    --raw="$scratch/256.png"
# The site's icons (its web app manifest): 192 and 512 pixels, and a maskable one, whose
# whole picture lies inside the safe circle (40 % of the size around the middle) on a full
# square of the tile's colour, so a launcher's mask of any shape cuts nothing of it. The
# tile's rounded corner reaches farthest, 77.4 of the picture's 128 units from its middle:
# 332 pixels put it at 200.8 of the circle's 204.8.
web=data/icons/web
mkdir -p "$web"
rsvg-convert -w 192 -h 192 "$svg" -o "$web/icon-192.png"
rsvg-convert -w 512 -h 512 "$svg" -o "$web/icon-512.png"
{
    echo '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">'
    echo '<rect width="512" height="512" fill="#dfe6f3"/>'
    # The icon itself as a nested picture in the middle, without its XML declaration.
    sed -e '/^<?xml/d' -e 's/<svg \([^>]*\)width="128" height="128"/<svg \1x="90" y="90" width="332" height="332"/' "$svg"
    echo '</svg>'
} >"$scratch/maskable.svg"
rsvg-convert -w 512 -h 512 "$scratch/maskable.svg" -o "$web/icon-maskable-512.png"
echo "rendered $icons/*/apps/$name.png, $web/*.png and data/icons/$name.ico"
