#!/bin/sh
# Runs the browser (QZ_CHROMIUM) inside the cgroup that QZ_CGROUP names: this shell's own PID
# goes into its cgroup.procs, then exec, so the browser and every process it starts stay
# under that cgroup's CPU quota. tests/web/speed.mjs makes the cgroup and launches this.
set -eu
echo "$$" >"$QZ_CGROUP/cgroup.procs"
exec "${QZ_CHROMIUM:-/usr/bin/chromium}" "$@"
