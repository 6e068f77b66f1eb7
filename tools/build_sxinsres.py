#!/usr/bin/env python3
"""Builds the sample "sxinsres.dll" of the release zip with the very lines
that docs/sxinsres-sample.rc gives setup authors for building their own
(its comment lines that start with the mingw-w64 tool prefix), run one
after another in the output folder. Then reads the DLL back: no entry
point, no imported DLL, and a string table holding exactly the ids of the
resource script."""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys

PREFIX = "i686-w64-mingw32-"


def build_lines(rc_text):
    return [line[2:].strip() for line in rc_text.splitlines()
            if line.startswith("//") and line[2:].strip().startswith(PREFIX)]


def string_ids(text, pattern):
    return sorted(int(i) for i in re.findall(pattern, text, re.M))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rc", required=True)
    parser.add_argument("--out-dir", required=True)
    args = parser.parse_args()
    rc_text = open(args.rc).read()
    lines = build_lines(rc_text)
    if len(lines) != 2:
        print(f"{args.rc}: expected two build lines for mingw-w64, found {len(lines)}", file=sys.stderr)
        return 1
    os.makedirs(args.out_dir, exist_ok=True)
    shutil.copyfile(args.rc, os.path.join(args.out_dir, "sxinsres-sample.rc"))
    for stale in ("sxinsres.res", "sxinsres.dll"):
        if os.path.exists(os.path.join(args.out_dir, stale)):
            os.remove(os.path.join(args.out_dir, stale))
    for line in lines:
        run = subprocess.run(shlex.split(line), cwd=args.out_dir, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"the build line failed: {line}\n{run.stdout}{run.stderr}", file=sys.stderr)
            return 1

    dll = os.path.join(args.out_dir, "sxinsres.dll")
    faults = []
    headers = subprocess.run([PREFIX + "objdump", "-p", dll], check=True, capture_output=True, text=True).stdout
    entry = re.search(r"^AddressOfEntryPoint\s+([0-9a-fA-F]+)", headers, re.M)
    if not entry or int(entry.group(1), 16) != 0:
        faults.append("it has an entry point")
    if "DLL Name:" in headers:
        faults.append("it imports from other DLLs")
    table = subprocess.run([PREFIX + "windres", dll, "-O", "rc"], check=True, capture_output=True,
                           text=True).stdout
    wanted = string_ids(rc_text, r"^\s+(\d+)\s+\"")
    held = string_ids(table, r"^\s+(\d+),\s+\"")
    if not wanted or held != wanted:
        faults.append(f"its string table holds the ids {held}, the resource script {wanted}")
    for fault in faults:
        print(f"sxinsres.dll built from {args.rc}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
