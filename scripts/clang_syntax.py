#!/usr/bin/env python3
"""Checks that clang still compiles the sources a gcc build compiled.

    clang_syntax.py <compile_commands.json> <source root> [--jobs N] [--folders src fuzz]

Every translation unit of the compile database under the given folders of the
source root is passed through clang's front end alone (-fsyntax-only) with the
flags the build gave it, a few at a time. The fuzz harnesses are built with
clang while CI builds with gcc: this keeps a construct only gcc accepts from
going unnoticed. Prints each refused file with clang's diagnostics and exits 1
when any was refused.

A unity batch of the build is checked whole, as gcc compiled it (the fuzz
build, which compiles file by file, sees what a single file lacks). A file
the build gave a precompiled header gets one of clang's, built once for every
set of flags that uses it from the same header: the fuzz build precompiles the
same headers, so a file need not include what its header holds in either
build.

A translation unit clang accepted is stamped (in <database folder>/clang_syntax)
and checked again only once the build has compiled its object anew, that is
once the file or a header it includes changed: a clean build pays for every
file, the next runs only for what changed.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time


def arguments(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def clang_command(entry, clang, clangxx):
    """The front-end command for entry, and the build's precompiled header it used (or None)."""
    args = arguments(entry)
    source = entry["file"]
    out = [clang if source.endswith(".c") else clangxx]
    header = None
    i = 1
    while i < len(args):
        a = args[i]
        i += 1
        # Object output and dependency files mean nothing to a front-end pass.
        if a in ("-o", "-MF", "-MT", "-MQ"):
            i += 1
            continue
        if a in ("-c", "-MD", "-MMD") or a.startswith(("-MF", "-MT", "-MQ")) or (a.startswith("-o") and len(a) > 2):
            continue
        # gcc's precompiled header: clang would take the .gch beside CMake's
        # header for a PCH of its own and refuse it, so the header is
        # precompiled anew by clang (see precompile).
        if a == "-Winvalid-pch":
            continue
        if a == "-include" and i < len(args) and os.path.basename(args[i]) in ("cmake_pch.hxx", "cmake_pch.h"):
            # The test code's header is the test build's alone: the fuzz build
            # compiles its harnesses without one.
            if os.path.basename(os.path.dirname(args[i])) not in ("vz_test_pch.dir", "vz_test_qt_pch.dir"):
                header = os.path.join(entry["directory"], args[i])
            i += 1
            continue
        if a == "-Xclang":
            i += 1
            continue
        if os.path.realpath(os.path.join(entry["directory"], a)) == source:
            continue
        out.append(a)
    return out, header


def unity_members(entry):
    """The files a unity batch of the build joins, or None for a file of its own."""
    source = entry["file"]
    if not re.search(r"/Unity/unity_[0-9]+_(cxx|c)\.(cxx|c)$", source):
        return None
    members = []
    with open(source) as f:
        for line in f:
            m = re.match(r'\s*#include\s+"([^"]+)"', line)
            if m:
                members.append(os.path.realpath(os.path.join(os.path.dirname(source), m.group(1))))
    return members


def object_of(entry):
    args = arguments(entry)
    for i, a in enumerate(args):
        if a == "-o" and i + 1 < len(args):
            return os.path.join(entry["directory"], args[i + 1])
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("database")
    parser.add_argument("root")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--folders", nargs="+", default=["src", "fuzz"])
    parser.add_argument("--clang", default="clang-14")
    parser.add_argument("--clangxx", default="clang++-14")
    options = parser.parse_args()

    for tool in (options.clang, options.clangxx):
        if not shutil.which(tool):
            print(f"{tool} is not installed (scripts/deps.sh installs it)", file=sys.stderr)
            return 1
    root = os.path.realpath(options.root)
    folders = [os.path.join(root, f) + os.sep for f in options.folders]
    with open(options.database) as f:
        entries = json.load(f)
    stamps = os.path.join(os.path.dirname(os.path.abspath(options.database)), "clang_syntax")
    os.makedirs(stamps, exist_ok=True)
    commands = {}
    headers = {}  # precompiled header file -> (directory, command that makes it, header)
    skipped = 0
    for e in entries:
        e = dict(e, file=os.path.realpath(os.path.join(e["directory"], e["file"])))
        members = unity_members(e)
        # A unity batch is checked whole, as gcc compiled it: an eighth of the
        # front-end runs of checking its files one by one. Batches of the test
        # programs are left out: the few library files they compile again are
        # checked in their libraries' batches.
        for source in [e["file"]]:
            if not all(any(m.startswith(f) for f in folders) for m in (members or [source])):
                continue
            flags, header = clang_command(e, options.clang, options.clangxx)
            pch = None
            if header:
                key = hashlib.sha1(" ".join(flags + [header]).encode()).hexdigest()
                pch = os.path.join(stamps, key + ".pch")
                language = "c-header" if header.endswith(".h") else "c++-header"
                headers[pch] = (e["directory"], flags + ["-w", "-x", language, header, "-o", pch], header)
                flags = flags + ["-include-pch", pch]
            command = flags + ["-fsyntax-only", "-w", source]
            stamp = os.path.join(stamps, hashlib.sha1(" ".join(command).encode()).hexdigest())
            obj = object_of(e)
            if obj and os.path.exists(stamp) and os.path.exists(obj) and os.path.getmtime(stamp) >= os.path.getmtime(obj):
                skipped += 1
                continue
            # The same file built twice with the same flags is checked once.
            commands[tuple(command)] = (e["directory"], source, stamp, pch)
    if not commands and not skipped:
        print("no sources found under " + ", ".join(options.folders), file=sys.stderr)
        return 1

    start = time.monotonic()
    refused = []

    def run(command, directory):
        return subprocess.run(list(command), cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def check(item):
        command, (directory, source, stamp, pch) = item
        if pch in failed_headers:
            return source, 0, None
        r = run(command, directory)
        if r.returncode == 0:
            with open(stamp, "w"):
                pass
        return source, r.returncode, r.stdout

    failed_headers = set()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        # Only the headers the files left to check use, each made anew: a
        # header's content follows the build's and is cheap beside its files.
        needed = {pch for (_, _, _, pch) in commands.values() if pch}
        made = pool.map(lambda pch: (pch, run(headers[pch][1], headers[pch][0])), sorted(needed))
        for pch, r in made:
            if r.returncode != 0:
                failed_headers.add(pch)
                refused.append(headers[pch][2])
                print(f"clang refuses the precompiled header {os.path.relpath(headers[pch][2], root)}:\n{r.stdout}",
                      file=sys.stderr)
        for source, code, output in pool.map(check, commands.items()):
            if code != 0:
                refused.append(source)
                print(f"clang refuses {os.path.relpath(source, root)}:\n{output}", file=sys.stderr)
        for pch in needed:
            if os.path.exists(pch):
                os.remove(pch)
    elapsed = time.monotonic() - start
    print(f"{len(commands)} translation units checked with {options.clangxx} in {elapsed:.0f} s "
          f"({options.jobs} at once), {skipped} unchanged since their last check; {len(refused)} refused")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
