#!/usr/bin/env python3
"""Counts what an export written in place leaves: a file with a second hard link is written
by qzcalc while strace makes one system call fail or kills the writer at it, and while real
SIGKILLs come at random moments. Each outcome is classified: the old content, the new one,
or anything else (with how many of those hold a NUL byte). Prints one line per scenario.

usage: scripts/measure-in-place.py QZCALC [KILLS]   (needs strace; KILLS defaults to 600)
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

QZCALC = os.path.abspath(sys.argv[1])
KILLS = int(sys.argv[2]) if len(sys.argv) > 2 else 600
ARGS = ["distribution", "--step", "50", "--max", "100"]
NEW = subprocess.run([QZCALC, *ARGS], check=True, capture_output=True).stdout
GROWS = b"OLD\r\n"          # shorter than the new content
SHRINKS = b"o" * 20000       # longer than the new content

# name, old content, strace options (without -o and -qq)
SCENARIOS = [
    ("EIO at every pwrite", GROWS, ["-e", "inject=pwrite64:error=EIO"]),
    ("ENOSPC at every pwrite", GROWS, ["-e", "inject=pwrite64:error=ENOSPC"]),
    ("no reservation, EIO at the 2nd pwrite", GROWS,
     ["-e", "inject=fallocate:error=EOPNOTSUPP", "-e", "inject=pwrite64:error=EIO:when=2"]),
    ("EIO at ftruncate (shorter content)", SHRINKS, ["-e", "inject=ftruncate:error=EIO"]),
    ("EIO at fsync (longer content)", GROWS, ["-e", "inject=fsync:error=EIO"]),
    ("EIO at fsync (shorter content)", SHRINKS, ["-e", "inject=fsync:error=EIO"]),
    ("ENOSPC at fallocate", GROWS, ["-e", "inject=fallocate:error=ENOSPC"]),
    ("KILL at pwrite", GROWS, ["-e", "inject=pwrite64:signal=KILL"]),
    ("KILL at ftruncate (shorter content)", SHRINKS, ["-e", "inject=ftruncate:signal=KILL"]),
    ("KILL at fsync", GROWS, ["-e", "inject=fsync:signal=KILL"]),
    ("EIO at the 1st pwrite (shorter content)", SHRINKS, ["-e", "inject=pwrite64:error=EIO:when=1"]),
    ("EIO at the 2nd pwrite (shorter content)", SHRINKS, ["-e", "inject=pwrite64:error=EIO:when=2"]),
    ("EIO at every pwrite (shorter content)", SHRINKS, ["-e", "inject=pwrite64:error=EIO"]),
    ("ENOSPC at fallocate (shorter content)", SHRINKS, ["-e", "inject=fallocate:error=ENOSPC"]),
    ("KILL at pwrite (shorter content)", SHRINKS, ["-e", "inject=pwrite64:signal=KILL"]),
    ("KILL at the 2nd pwrite (shorter content)", SHRINKS, ["-e", "inject=pwrite64:signal=KILL:when=2"]),
    ("KILL at fallocate (shorter content)", SHRINKS, ["-e", "inject=fallocate:signal=KILL"]),
    ("no reservation, KILL at the 2nd pwrite", GROWS,
     ["-e", "inject=fallocate:error=EOPNOTSUPP", "-e", "inject=pwrite64:signal=KILL:when=2"]),
]


def classify(content, old):
    if content == old:
        return "old"
    if content == NEW:
        return "new"
    return "other"


def prepare(folder, old):
    path = os.path.join(folder, "t.xls")
    with open(path, "wb") as out:
        out.write(old)
    os.link(path, os.path.join(folder, "t2.xls"))
    return path


def report(name, counts, nul, extra=""):
    print(f"{name:45s} old {counts['old']:4d}  new {counts['new']:4d}  "
          f"other {counts['other']:4d} (NUL {nul}){extra}", flush=True)


def injected():
    for name, old, options in SCENARIOS:
        counts = {"old": 0, "new": 0, "other": 0}
        nul = 0
        failures = 0
        for _ in range(10):
            with tempfile.TemporaryDirectory() as folder:
                path = prepare(folder, old)
                run = subprocess.run(["strace", "-qq", "-o", "/dev/null", *options, QZCALC,
                                      *ARGS, "--output", path], capture_output=True, timeout=30)
                failures += run.returncode != 0
                with open(path, "rb") as f:
                    content = f.read()
                counts[classify(content, old)] += 1
                nul += b"\0" in content
        report(name, counts, nul, f"  failed runs {failures}")


def litter():
    """A kill at the rename leaves the hidden copy; does the next export remove it?"""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "t.xls")
        with open(path, "wb") as out:
            out.write(GROWS)
        subprocess.run(["strace", "-qq", "-o", "/dev/null", "-e", "inject=renameat:signal=KILL",
                        QZCALC, *ARGS, "--output", path], capture_output=True, timeout=30)
        after_kill = len(os.listdir(folder)) - 1
        subprocess.run([QZCALC, *ARGS, "--output", os.path.join(folder, "u.xls")],
                       capture_output=True, timeout=30)
        after_next = len(os.listdir(folder)) - 2
        print(f"{'KILL at rename: copies left':45s} after the kill {after_kill}, "
              f"after the next export {after_next}", flush=True)


def kills():
    # The writer's run time, for delays that spread over the whole of it.
    with tempfile.TemporaryDirectory() as folder:
        path = prepare(folder, GROWS)
        start = time.monotonic()
        for _ in range(20):
            subprocess.run([QZCALC, *ARGS, "--output", path], check=True)
        span = (time.monotonic() - start) / 20
    for name, old in (("random SIGKILL (longer content)", GROWS),
                      ("random SIGKILL (shorter content)", SHRINKS)):
        counts = {"old": 0, "new": 0, "other": 0}
        nul = 0
        for _ in range(KILLS // 2):
            with tempfile.TemporaryDirectory() as folder:
                path = prepare(folder, old)
                writer = subprocess.Popen([QZCALC, *ARGS, "--output", path],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(random.uniform(0, span))
                writer.send_signal(signal.SIGKILL)
                writer.wait()
                with open(path, "rb") as f:
                    content = f.read()
                counts[classify(content, old)] += 1
                nul += b"\0" in content
        report(name, counts, nul, f"  run time {span * 1000:.1f} ms")


if __name__ == "__main__":
    if shutil.which("strace") is None:
        sys.exit("measure-in-place: strace is missing (scripts/install-deps.sh installs it)")
    injected()
    litter()
    kills()
