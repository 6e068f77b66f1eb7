#!/usr/bin/env python3
"""Checks install.dll's export table (the SORBIX_INSTALL_EXPORTS rows of
install/install_exports.h) against the link's list (install/exports.list):
the same exports, in the same order, with the same ordinals and argument
counts. Run at build time; prints each disagreement and exits 1."""
import argparse
import re
import sys


def header_rows(path):
    text = open(path, encoding="utf-8").read()
    table = re.search(r"#define SORBIX_INSTALL_EXPORTS\(ROW\)(.*?)\n\s*\n", text, re.S)
    if not table:
        sys.exit("%s: no SORBIX_INSTALL_EXPORTS table" % path)
    rows = re.findall(r"ROW\(\s*(\w+)\s*,\s*(\w+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)", table.group(1))
    return [(int(ordinal), name, int(count)) for _, name, ordinal, count in rows]


def list_rows(path):
    rows = []
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fields = line.split()
        if len(fields) != 3 or not fields[0].isdigit() or not fields[2].isdigit():
            sys.exit("%s:%d: cannot read row '%s'" % (path, number, line))
        rows.append((int(fields[0]), fields[1], int(fields[2])))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", required=True)
    parser.add_argument("--exports", required=True)
    args = parser.parse_args()
    table = header_rows(args.header)
    listed = list_rows(args.exports)
    problems = []
    if not table:
        problems.append("the table has no rows")
    for row in table:
        if row not in listed:
            problems.append("table row %d %s %d is not in %s" % (row + (args.exports,)))
    for row in listed:
        if row not in table:
            problems.append("%s row %d %s %d is not in the table" % ((args.exports,) + row))
    if not problems and table != listed:
        problems.append("the rows are in another order than the table's")
    for problem in problems:
        print("check_export_table: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
