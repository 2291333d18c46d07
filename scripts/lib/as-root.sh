# shellcheck shell=bash
# Sourced by the scripts that change the system (packages, locales). need_root WHAT says,
# before anything is tried, that WHAT needs root and how it gets it: nothing to say for root,
# sudo for another user (which may ask for a password); without sudo, how to go on, and it
# exits. as_root COMMAND... then runs the command as root.
need_root() {
    if [[ $(id -u) -eq 0 ]]; then
        return
    fi
    if ! command -v sudo >/dev/null 2>&1; then
        echo "$1 needs root, and this user ($(id -un)) has no sudo: run the script as root," \
            "or first, as root, install sudo (apt-get install sudo) and add the user to the" \
            "group sudo (adduser $(id -un) sudo; then log in again)" >&2
        exit 1
    fi
    echo "$1 needs root: through sudo, which may ask for the password of $(id -un)" >&2
}

as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    else
        sudo "$@"
    fi
}
