# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under wine: a prefix of the caller's
# ($1, a folder that need not exist yet), no display, no debug chatter, and no Mono or Gecko,
# which a fresh prefix would otherwise offer to download (and wait for, offline).
export WINEPREFIX=$1
export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY WAYLAND_DISPLAY
