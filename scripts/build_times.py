#!/usr/bin/env python3
"""Measures what each compile and link of a build costs in processor time.

As a compiler or linker launcher (CMAKE_CXX_COMPILER_LAUNCHER,
CMAKE_CXX_LINKER_LAUNCHER; it runs the command after it, ccache included):

    build_times.py <command...>

With VZ_BUILD_TIMES_LOG set, appends one line per run to that file:
"<kind> <user+sys seconds> <wall seconds> <output>", kind being compile,
pch (a precompiled header) or link; without it the command just runs. Outputs
matching the regular expression VZ_BUILD_TIMES_COLD are built with the
compiler cache off (CCACHE_DISABLE), so a build measures cold compiles
beside cached ones. Wall times on a loaded machine mean little; processor
time per run does not depend on what else runs.

    build_times.py --summary <log> [--group REGEX]...

sums a log: runs, processor seconds by kind, the heaviest outputs, and the
sums per target folder (CMakeFiles/<target>.dir) or per given groups.
"""

import collections
import os
import re
import subprocess
import sys
import time


def output_of(args):
    for i, a in enumerate(args):
        if a == "-o" and i + 1 < len(args):
            return args[i + 1]
    return "?"


def launch(args):
    out = output_of(args)
    env = None
    cold = os.environ.get("VZ_BUILD_TIMES_COLD")
    if cold and re.search(cold, out):
        env = dict(os.environ, CCACHE_DISABLE="1")
    log = os.environ.get("VZ_BUILD_TIMES_LOG")
    if not log:
        return subprocess.call(args, env=env)
    start = time.monotonic()
    proc = subprocess.Popen(args, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    kind = "link" if "-c" not in args else ("pch" if out.endswith((".gch", ".pch")) else "compile")
    with open(log, "a") as f:
        f.write(f"{kind} {usage.ru_utime + usage.ru_stime:.2f} {wall:.2f} {out}\n")
    return code


def summary(log, groups):
    runs = []
    with open(log) as f:
        for line in f:
            kind, cpu, wall, out = line.rstrip("\n").split(" ", 3)
            runs.append((kind, float(cpu), float(wall), out))
    by_kind = collections.defaultdict(lambda: [0, 0.0])
    for kind, cpu, _, _ in runs:
        by_kind[kind][0] += 1
        by_kind[kind][1] += cpu
    total = sum(c for _, c, _, _ in runs)
    print(f"{len(runs)} runs, {total:.0f} processor seconds")
    for kind, (n, cpu) in sorted(by_kind.items()):
        print(f"  {kind:8} {n:5} runs {cpu:9.0f} s")
    per_group = collections.defaultdict(lambda: [0, 0.0])
    for kind, cpu, _, out in runs:
        if groups:
            key = next((g for g in groups if re.search(g, out)), "other")
        else:
            m = re.search(r"CMakeFiles/([^/]+)\.dir/", out)
            key = m.group(1) if m else out
        per_group[key][0] += 1
        per_group[key][1] += cpu
    print("by group:")
    for key, (n, cpu) in sorted(per_group.items(), key=lambda kv: -kv[1][1]):
        print(f"  {cpu:9.0f} s {n:5} runs  {key}")
    print("heaviest:")
    for kind, cpu, _, out in sorted(runs, key=lambda r: -r[1])[:15]:
        print(f"  {cpu:7.1f} s {kind:8} {out}")


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--summary":
        rest = sys.argv[3:]
        groups = [rest[i + 1] for i in range(len(rest) - 1) if rest[i] == "--group"]
        summary(sys.argv[2], groups)
        return 0
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    return launch(sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
