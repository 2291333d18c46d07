#!/usr/bin/env python3
"""clang-tidy over sources of one build folder, in parallel, skipping those whose clean
result is cached.

A source's key is the hash of everything its result depends on: clang-tidy's version, every
.clang-tidy of the checkout, the compile command's flags and clang-tidy's extra arguments,
and the contents of the source and of every file it includes (clang's own dependency list,
system headers too). Paths inside the checkout are written relative to it, so another clone
of the same commit finds the same keys. Only clean results are kept: a cached source had no
finding, and a hit prints that instead of running clang-tidy again.

The cache is $QZ_TIDY_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/qz-tidy; QZ_TIDY_CACHE=off
runs every source. Entries unused for 60 days are removed.

Usage: tidy-cached.py ROOT BUILD JOBS [-extra-arg=FLAG...] -- SOURCE...
Prints each source's findings and a count; exits 1 when any source had findings or failed.
"""

import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys
import tempfile
import threading
import time

SCHEMA = b"qz-tidy 1\n"
KEEP_DAYS = 60


def cache_folder():
    chosen = os.environ.get("QZ_TIDY_CACHE")
    if chosen == "off":
        return None
    if chosen:
        return chosen
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "qz-tidy")


class Keys:
    def __init__(self, root, extra):
        self.root = os.path.realpath(root)
        self.extra = extra
        self.lock = threading.Lock()
        self.file_hashes = {}
        common = hashlib.sha256(SCHEMA)
        version = subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True)
        common.update(version.stdout)
        # Every .clang-tidy of the checkout, so that a change to any of them runs all again.
        listed = subprocess.run(
            ["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard",
             "--", ":(glob)**/.clang-tidy"],
            cwd=self.root, capture_output=True, check=True).stdout.split(b"\0")
        for name in sorted(n for n in listed if n):
            common.update(b"config " + name + b"\n")
            common.update(self.content_hash(os.path.join(self.root, os.fsdecode(name))))
        for flag in extra:
            common.update(b"extra " + self.relative(flag).encode() + b"\n")
        self.common = common.digest()

    def relative(self, text):
        # The checkout's path as "@", so that another clone gives the same key.
        return text.replace(self.root, "@")

    def content_hash(self, path):
        with self.lock:
            known = self.file_hashes.get(path)
        if known is None:
            with open(path, "rb") as f:
                known = hashlib.sha256(f.read()).digest()
            with self.lock:
                self.file_hashes[path] = known
        return known

    def key(self, entry):
        """The source's key, or None where its dependencies cannot be listed."""
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        directory = entry["directory"]
        # clang's preprocessor lists what the source includes, with the target and headers
        # that clang-tidy is given; the compiler's own output and dependency flags are left out.
        deps_command = ["clang++"]
        skip = False
        for word in arguments[1:]:
            if skip:
                skip = False
            elif word in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
            elif word in ("-c", "-MD", "-MMD") or word.startswith(("-o", "-MF", "-MT")):
                continue
            else:
                deps_command.append(word)
        deps_command += [f[len("-extra-arg="):] for f in self.extra if f.startswith("-extra-arg=")]
        deps_command += ["-Wno-everything", "-M", "-MF", "-"]
        result = subprocess.run(deps_command, cwd=directory, capture_output=True)
        if result.returncode != 0:
            return None
        text = result.stdout.decode(errors="surrogateescape").replace("\\\n", " ")
        _, _, listed = text.partition(": ")
        names = []
        current = ""
        for word in listed.split(" "):
            # "a\ b" is one path with a space.
            if word.endswith("\\"):
                current += word[:-1] + " "
                continue
            current += word
            if current.strip():
                names.append(current.strip())
            current = ""
        digest = hashlib.sha256(self.common)
        digest.update(b"directory " + self.relative(os.path.realpath(directory)).encode() + b"\n")
        for word in arguments[1:]:
            digest.update(b"arg " + self.relative(word).encode() + b"\n")
        # In the order of the names as hashed, which is the same in every clone.
        paths = {self.relative(p): p for p in
                 (os.path.realpath(os.path.join(directory, n)) for n in names)}
        for shown, name in sorted(paths.items()):
            digest.update(b"file " + shown.encode() + b"\n")
            try:
                digest.update(self.content_hash(name))
            except OSError:
                return None
        return digest.hexdigest()


def prune(folder):
    limit = time.time() - KEEP_DAYS * 86400
    try:
        for entry in os.scandir(folder):
            if entry.is_file() and entry.stat().st_mtime < limit:
                os.unlink(entry.path)
    except OSError:
        pass


def main():
    root, build, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    split = sys.argv.index("--")
    extra = sys.argv[4:split]
    sources = sys.argv[split + 1:]
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = {os.path.realpath(os.path.join(e["directory"], e["file"])): e
                   for e in json.load(f)}
    folder = cache_folder()
    keys = Keys(root, extra) if folder else None
    if folder:
        os.makedirs(folder, exist_ok=True)
        prune(folder)
    printing = threading.Lock()
    counts = {"cached": 0, "run": 0, "findings": 0}

    def check(source):
        entry = entries.get(os.path.realpath(source))
        name = os.path.relpath(source, root)
        if entry is None:
            with printing:
                print(f"{name}: not in {build}/compile_commands.json", flush=True)
                counts["findings"] += 1
            return
        key = keys.key(entry) if keys else None
        stored = os.path.join(folder, key) if key else None
        if stored and os.path.exists(stored):
            os.utime(stored)
            with printing:
                print(f"{name}: no findings (cached)", flush=True)
                counts["cached"] += 1
            return
        command = ["clang-tidy", "-quiet", "-p", build] + extra + [source]
        result = subprocess.run(command, capture_output=True, text=True, errors="replace")
        output = result.stdout + result.stderr
        clean = result.returncode == 0 and not any(
            ": warning:" in line or ": error:" in line for line in output.splitlines())
        if clean and stored:
            # Written whole, then renamed: a parallel run never reads half an entry.
            fd, temporary = tempfile.mkstemp(dir=folder, prefix=".tmp-")
            with os.fdopen(fd, "w") as f:
                f.write(name + "\n")
            os.replace(temporary, stored)
        with printing:
            counts["run"] += 1
            if not clean:
                counts["findings"] += 1
                print(" ".join(shlex.quote(w) for w in command))
                print(output.rstrip())
            print(f"{name}: {'no findings' if clean else 'FINDINGS'}", flush=True)

    with concurrent.futures.ThreadPoolExecutor(max(1, jobs)) as pool:
        for future in [pool.submit(check, s) for s in sources]:
            future.result()
    print(f"tidy-cached: {len(sources)} sources, {counts['cached']} clean from the cache"
          f" ({folder or 'off'}), {counts['run']} run, {counts['findings']} with findings")
    return 1 if counts["findings"] else 0


if __name__ == "__main__":
    sys.exit(main())
