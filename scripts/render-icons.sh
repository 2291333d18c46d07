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
echo "rendered $icons/*/apps/$name.png and data/icons/$name.ico"
