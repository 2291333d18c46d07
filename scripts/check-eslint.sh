#!/usr/bin/env bash
# Fails when ESLint (its recommended rules; scripts/eslint/eslint.config.mjs gives each file
# the globals of where it runs) finds anything in the project's JavaScript: every .js, .mjs
# and .cjs file git knows, or the files named. The page's templates (ui/web/layout.js and
# sw.js, whose markers the build fills in) are checked with a number in each marker's place.
# ESLint comes from npm at the versions of scripts/eslint/package-lock.json, installed into
# scripts/eslint/node_modules once per change of that file.
# Usage: scripts/check-eslint.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
tool=scripts/eslint
scripts/install-packages.sh nodejs
# Node from elsewhere brings its own npm; Debian's node needs Debian's.
command -v npm >/dev/null || scripts/install-packages.sh npm
if ! cmp -s "$tool/package-lock.json" "$tool/node_modules/.installed-lock.json"; then
    (cd "$tool" && npm ci --no-audit --no-fund --loglevel=error >&2)
    cp "$tool/package-lock.json" "$tool/node_modules/.installed-lock.json"
fi

if (($#)); then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.js' '*.mjs' '*.cjs')
fi
markers='\{\{[a-z-]+\}\}|@[A-Z_]+@'
plain=()
templates=()
for file in "${files[@]}"; do
    if grep -Eq "$markers" "$file"; then
        templates+=("$file")
    else
        plain+=("$file")
    fi
done
eslint=("$tool/node_modules/.bin/eslint" --config "$tool/eslint.config.mjs" --max-warnings 0)
status=0
if ((${#plain[@]})); then
    "${eslint[@]}" "${plain[@]}" || status=1
fi
for file in "${templates[@]}"; do
    sed -E "s/$markers/0/g" "$file" | "${eslint[@]}" --stdin --stdin-filename "$file" || status=1
done
((status == 0)) || { echo "eslint: findings in ${#files[@]} files" >&2; exit 1; }
echo "eslint: no findings in ${#files[@]} files"
