#!/usr/bin/env bash
# Renders the PNG icons from the scalable one; run it after changing the SVG and commit
# the PNGs with it (the build itself needs no SVG renderer). Needs librsvg2-bin.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing: apt-get install librsvg2-bin" >&2; exit 1; }
name=org.example.qzrechner
icons=data/icons/hicolor
for size in 16 32 48 64 128; do
    mkdir -p "$icons/${size}x$size/apps"
    rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/$name.svg" \
        -o "$icons/${size}x$size/apps/$name.png"
done
echo "rendered $icons/*/apps/$name.png"
