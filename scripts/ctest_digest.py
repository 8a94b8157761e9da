#!/usr/bin/env python3
"""Prints, after a failed ctest run, the first failures of each failed test in a few lines.

A continuous-integration log often keeps only the end of a run; the end of ctest's own output names
the failed tests but not why they failed. This puts the why there too.

usage: ctest_digest.py <build dir> [lines per test]
"""
import re
import sys
from pathlib import Path

FAILURE = re.compile(r"(AddressSanitizer|runtime error|Segmentation|Aborted|terminate called)")


def Failures(body: list[str]) -> list[str]:
    """One line per failure: where it is and its last line, which says what was wrong."""
    found: list[str] = []
    block: list[str] = []

    def close():
        if block:
            where = block[0].split(": Failure")[0].rsplit("/", 1)[-1]
            found.append((where + ": " + block[-1].strip() if len(block) > 1 else block[0].strip())[:700])

    for line in body:
        if line.endswith(": Failure") or FAILURE.search(line) and not block:
            close()
            block = [line]
        elif block and (line.startswith("[") or not line.strip()):
            close()
            block = []
        elif block:
            block.append(line)
    close()
    return found or [b.strip()[:200] for b in body[-2:]]


def digest(build: Path, per_test: int) -> list[str]:
    log = build / "Testing" / "Temporary" / "LastTest.log"
    failed = build / "Testing" / "Temporary" / "LastTestsFailed.log"
    if not log.exists() or not failed.exists():
        return []
    names = {line.split(":", 1)[1].strip() for line in failed.read_text(errors="replace").splitlines() if ":" in line}
    out: list[str] = []
    name, body, reading = None, [], False
    for line in log.read_text(errors="replace").splitlines():
        m = re.match(r"^\d+/\d+ Test: (.*)$", line)
        if m:
            name, body, reading = m.group(1).strip(), [], False
            continue
        if line.startswith("Output:"):
            reading = True
            continue
        if line == "<end of output>":
            reading = False
            if name in names:
                out.append(f"# {name}")
                out.extend("  " + h for h in Failures(body)[:per_test])
            continue
        if reading and not line.startswith("-----"):
            body.append(line)
    return out


if __name__ == "__main__":
    lines = digest(Path(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 4)
    if lines:
        print("Why the failed tests failed (their first failures):")
        print("\n".join(lines))
