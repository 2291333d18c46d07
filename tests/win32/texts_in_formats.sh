#!/usr/bin/env bash
# A text with a double quote, a backslash, a percent sign and a letter beyond Latin-1 goes
# through qz_windows_texts into the resource script, the manifest and the installer's strings,
# and through qz_page_markup into the page, and each tool that reads them gets it back whole:
# windres into the version resource, makensis into the installer's version and message, a
# browser's parser (Python's html) out of the page.
# Usage: texts_in_formats.sh QZ_WINDOWS_TEXTS QZ_PAGE_MARKUP SOURCE_DIR; 77: a tool is missing.
set -euo pipefail
generator=$1
markup=$2
source=$3
for tool in x86_64-w64-mingw32-windres makensis python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

text='Sie sagte "Ja" C:\Wurf 100% Łódź'
# The bytes of UTF-16LE text in a file, found or not.
holds_utf16() {
    python3 -c 'import sys; sys.exit(0 if sys.argv[2].encode("utf-16-le") in open(sys.argv[1], "rb").read() else 1)' "$1" "$2"
}

# The resource script as the build makes it, but for the icon's and the manifest's paths.
sed -e "s|@QZ_ICON@|$source/data/icons/org.example.qzrechner.ico|" \
    -e "s|@QZ_MANIFEST@|$work/pQZ.manifest|" -e 's|@QZ_VERSION_NUMBERS@|1,0,0,0|' \
    -e 's|@QZ_VERSION@|1.0|' "$source/ui/win32/pQZ.rc.in" >"$work/pQZ.rc.template"
timeout 20 "$generator" rc "$work/pQZ.rc.template" "$work/pQZ.rc" "InfoTitle=$text"
timeout 20 "$generator" xml "$source/ui/win32/pQZ.manifest" "$work/pQZ.manifest" "InfoTitle=$text"
timeout 20 "$generator" nsis "$source/ui/win32/texts.nsh.in" "$work/texts.nsh" "InfoTitle=$text"

timeout 60 x86_64-w64-mingw32-windres -O coff "$work/pQZ.rc" "$work/pQZ.res.o"
holds_utf16 "$work/pQZ.res.o" "$text" || { echo "the version resource lost the text" >&2; exit 1; }
python3 - "$work/pQZ.manifest" "$text" <<'PY'
import sys, xml.etree.ElementTree as tree
description = tree.parse(sys.argv[1]).getroot().find("{urn:schemas-microsoft-com:asm.v1}description")
sys.exit(0 if description is not None and description.text == sys.argv[2] else "the manifest lost the text")
PY

cat >"$work/check.nsi" <<'NSI'
Unicode true
SetCompress off
!include "texts.nsh"
Name "${PRODUCT}"
OutFile "check.exe"
RequestExecutionLevel user
LoadLanguageFile "${NSISDIR}\Contrib\Language files\German.nlf"
VIProductVersion 1.0.0.0
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
Section
    MessageBox MB_OK "${TEXT_INSTALL_RUNNING}"
SectionEnd
NSI
(cd "$work" && timeout 60 makensis -V1 check.nsi)
holds_utf16 "$work/check.exe" "$text" || { echo "the installer's version lost the text" >&2; exit 1; }
holds_utf16 "$work/check.exe" "$text läuft noch." ||
    { echo "the installer's message lost the text" >&2; exit 1; }

printf '<title>{{text:InfoTitle}}</title><p title="{{text:InfoTitle}}"></p>' >"$work/page.in"
timeout 20 "$markup" "$work/page.in" "$work/page.html" "InfoTitle=$text"
python3 - "$work/page.html" "$text" <<'PY'
import sys, html.parser
class Page(html.parser.HTMLParser):
    found = []
    def handle_starttag(self, tag, attrs):
        self.found += [value for name, value in attrs if name == "title"]
    def handle_data(self, data):
        self.found.append(data)
page = Page()
page.feed(open(sys.argv[1], encoding="utf-8").read())
sys.exit(0 if page.found == [sys.argv[2]] * 2 else f"the page shows {page.found}")
PY
echo "the text came through the resource script, the manifest, the installer and the page"
