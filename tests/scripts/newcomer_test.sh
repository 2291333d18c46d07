#!/usr/bin/env bash
# The first words of the scripts a new user runs: scripts/run.sh without a display, and
# scripts/install-packages.sh as a user without sudo, with sudo, and with nothing missing.
# Each row runs the script with a PATH of only the tools it needs, so that "no sudo" holds
# on any machine; as root the rows run as nobody. Argument: the project's root.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED $row: $*"
    failures=$((failures + 1))
}

# The scripts a user without access to the clone can run: a copy.
mkdir -p "$work/scripts/lib" "$work/bin" "$work/sudo-bin"
cp "$root/scripts/install-packages.sh" "$work/scripts/"
cp "$root/scripts/lib/as-root.sh" "$work/scripts/lib/"
for tool in bash dirname id dpkg-query grep; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
cp -P "$work"/bin/* "$work/sudo-bin/"
# A sudo that says it was called and refuses, as one would without the password.
printf '#!/bin/sh\necho "sudo called: $*" >&2\nexit 1\n' >"$work/sudo-bin/sudo"
chmod -R a+rX "$work"
chmod a+x "$work/sudo-bin/sudo"

as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(runuser -u nobody --)
fi
# run PATH SCRIPT ARGS...: the status and standard error of the script, at most 20 s.
run() {
    local path=$1
    shift
    status=0
    err=$(cd "$work" && timeout 20 "${as_user[@]}" /usr/bin/env -i PATH="$path" \
        HOME="$work" "$@" 2>&1 >/dev/null) || status=$?
}

row=NoSudo
run "$work/bin" "$work/scripts/install-packages.sh" qz-no-such-package
((status == 1)) || fail "status $status"
[[ $(head -n1 <<<"$err") == *"needs root, and this user"*"has no sudo: run the script as root,"*"install sudo"* ]] ||
    fail "the first line: $(head -n1 <<<"$err")"
[[ $err != *"Installing:"* ]] || fail "the packages were listed before: $err"
echo "$row: $err"

row=WithSudo
run "$work/sudo-bin" "$work/scripts/install-packages.sh" qz-no-such-package
((status != 0)) || fail "status 0 with a sudo that refuses"
mapfile -t lines <<<"$err"
[[ ${lines[0]} == "Installing the missing packages needs root: through sudo"* ]] ||
    fail "the first line: ${lines[0]}"
[[ ${lines[1]:-} == "Installing: qz-no-such-package" && ${lines[2]:-} == "sudo called: apt-get"* ]] ||
    fail "then: ${lines[*]:1}"
echo "$row: ${lines[0]}"

row=NothingMissing
run "$work/bin" "$work/scripts/install-packages.sh" bash
if ((status != 0)) || [[ -n $err ]]; then
    fail "status $status, said: $err"
fi

# scripts/run.sh in the clone, as the caller: nothing to install or build before the advice.
row=RunWithoutDisplay
status=0
err=$(cd "$root" && timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY scripts/run.sh 2>&1 >/dev/null) ||
    status=$?
((status == 1)) || fail "status $status"
[[ $err == "No display found"*": scripts/install-packages.sh xvfb xauth && xvfb-run -a scripts/run.sh" ]] ||
    fail "said: $err"
[[ $err != *"Installing"* ]] || fail "installed first: $err"
echo "$row: $err"

((failures == 0)) || exit 1
echo "newcomer scripts: 4 rows passed"
