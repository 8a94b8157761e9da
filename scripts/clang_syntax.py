#!/usr/bin/env python3
"""Checks that clang still compiles the sources a gcc build compiled.

    clang_syntax.py <compile_commands.json> <source root> [--jobs N] [--folders src fuzz]

Every translation unit of the compile database under the given folders of the
source root is passed through clang's front end alone (-fsyntax-only) with the
flags the build gave it, a few at a time. The fuzz harnesses are built with
clang while CI builds with gcc: this keeps a construct only gcc accepts from
going unnoticed. Prints each refused file with clang's diagnostics and exits 1
when any was refused.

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
import shlex
import shutil
import subprocess
import sys
import time


def clang_command(entry, clang, clangxx):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    source = entry["file"]
    out = [clang if source.endswith(".c") else clangxx]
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
        # gcc's precompiled headers: the fuzz build (clang) has none, so each
        # file must compile on its own includes; clang would also take the
        # .gch beside CMake's header for a PCH of its own and refuse it.
        if a == "-Winvalid-pch":
            continue
        if a == "-include" and i < len(args) and os.path.basename(args[i]) in ("cmake_pch.hxx", "cmake_pch.h"):
            i += 1
            continue
        if a == "-Xclang":
            i += 1
            continue
        if os.path.realpath(os.path.join(entry["directory"], a)) == source:
            continue
        out.append(a)
    return out + ["-fsyntax-only", "-w", source]


def object_of(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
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
    skipped = 0
    for e in entries:
        source = os.path.realpath(os.path.join(e["directory"], e["file"]))
        if not any(source.startswith(f) for f in folders):
            continue
        e = dict(e, file=source)
        command = clang_command(e, options.clang, options.clangxx)
        stamp = os.path.join(stamps, hashlib.sha1(" ".join(command).encode()).hexdigest())
        obj = object_of(e)
        if obj and os.path.exists(stamp) and os.path.exists(obj) and os.path.getmtime(stamp) >= os.path.getmtime(obj):
            skipped += 1
            continue
        # The same file built twice with the same flags is checked once.
        commands[tuple(command)] = (e["directory"], source, stamp)
    if not commands and not skipped:
        print("no sources found under " + ", ".join(options.folders), file=sys.stderr)
        return 1

    start = time.monotonic()
    refused = []

    def check(item):
        command, (directory, source, stamp) = item
        r = subprocess.run(list(command), cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if r.returncode == 0:
            with open(stamp, "w"):
                pass
        return source, r.returncode, r.stdout

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for source, code, output in pool.map(check, commands.items()):
            if code != 0:
                refused.append(source)
                print(f"clang refuses {os.path.relpath(source, root)}:\n{output}", file=sys.stderr)
    elapsed = time.monotonic() - start
    print(f"{len(commands)} translation units checked with {options.clangxx} in {elapsed:.0f} s "
          f"({options.jobs} at once), {skipped} unchanged since their last check; {len(refused)} refused")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
