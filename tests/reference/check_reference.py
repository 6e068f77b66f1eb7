#!/usr/bin/env python3
"""The reference for setup authors agrees with the DLLs' export lists.

Every export heading of docs/reference.md ("### `Name` — ordinal N, K
arguments" under the section of its DLL) must name an export of that DLL's
exports.list with that ordinal and argument count, and every export of the
seven lists must have its heading. The NSIS, Inno Setup and InstallShield
declarations must declare every export of install.dll with its argument
count, and each argument with a type that passes what the export's C
signature in install/install_exports.h takes: a text, a writable text, a
32-bit cell, the IncludeSet record or an integer; the InstallShield record
type must have the record's fields at its offsets. (No InstallShield
compiler runs here: this check is what stands behind its declarations.) The
Inno Setup example holds the reference's Inno Setup blocks as they stand. The
string ids the reference lists for "sxinsres.dll" must be exactly those of
the sample string table."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from deliverables import export_lists  # noqa: E402
LISTS = dict(export_lists())
# Declarations in the reference's code blocks: the export's name and the
# parameter list. An Inno Setup function is named by its external clause
# (the removal's declarations have names of their own).
NSIS_CALL = r"::(?P<name>\w+)\((?P<params>.*)\)"
INNO_FUNCTION = r"function \w+\((?P<params>.*?)\): Integer;\s*external '(?P<name>\w+)@"
INSTALLSHIELD_PROTOTYPE = r"prototype INT install\.(?P<name>\w+)\((?P<params>.*)\);"
HEADING = re.compile(r"^###\s+(?:[\d.]+\s+)?`(\w+)` — ordinal (\d+), (\d+) arguments?$")


def export_lists():
    exports = {}
    for dll, path in LISTS.items():
        rows = {}
        for line in open(os.path.join(ROOT, path)):
            line = line.split("#", 1)[0].split()
            if line:
                rows[line[1]] = (int(line[0]), int(line[2]))
        exports[dll] = rows
    return exports


def split_top_level(text, separator):
    """Splits at separators outside quotes and brackets."""
    parts, depth, quote, current = [], 0, None, ""
    for c in text:
        if quote:
            quote = None if c == quote else quote
        elif c in "\"'":
            quote = c
        elif c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif c == separator and depth == 0:
            parts.append(current)
            current = ""
            continue
        current += c
    if current.strip():
        parts.append(current)
    return parts


def code_blocks(text, language):
    return re.findall(r"```" + language + r"\n(.*?)```", text, re.S)


def declared_counts(blocks, pattern, count):
    found = {}
    for block in blocks:
        for match in re.finditer(pattern, block):
            found.setdefault(match.group("name"), set()).add(count(match.group("params")))
    return found


def pascal_count(parameters):
    return sum(len(group.split(":")[0].replace("var ", "").split(","))
               for group in split_top_level(parameters, ";"))


# The kinds of argument the exports take, from their C types.
C_KINDS = [
    (r"^const char\*", "text"),
    (r"^char\*", "writable text"),
    (r"^(int|DWORD)\*", "cell"),
    (r"^IncludeSetRecord\*", "record"),
    (r"^(int|DWORD|UINT)\b", "integer"),
]


def c_signatures():
    """Each export's argument kinds, from install/install_exports.h."""
    header = open(os.path.join(ROOT, "install", "install_exports.h")).read()
    signatures = {}
    for name, parameters in re.findall(r"int WINAPI (\w+)\(([^)]*)\);", header):
        kinds = []
        for parameter in parameters.split(","):
            parameter = " ".join(parameter.split())
            kind = next((k for pattern, k in C_KINDS if re.match(pattern, parameter)), None)
            kinds.append(kind or "unknown: " + parameter)
        signatures[name] = kinds
    return signatures


def installshield_kind(parameter):
    return {"STRING": "text", "BYREF STRING": "writable text", "BYREF INT": "cell",
            "POINTER": "record", "INT": "integer"}.get(" ".join(parameter.split()), parameter)


def pascal_kinds(parameters):
    kinds = []
    for group in split_top_level(parameters, ";"):
        names, _, type_name = group.partition(":")
        by_reference = names.strip().startswith("var ")
        type_name = type_name.strip()
        if type_name == "AnsiString" and not by_reference:
            kind = "text"
        elif type_name == "Integer":
            kind = "cell" if by_reference else "integer"
        elif type_name == "TIncludeSetRecord" and by_reference:
            kind = "record"
        else:
            kind = group.strip()
        kinds.extend([kind] * len(names.replace("var ", "").split(",")))
    return kinds


def nsis_kind(argument):
    argument = argument.strip()
    for prefix, kind in (("*i", "cell"), ("m", "text"), ("p", "record"), ("i", "integer")):
        if argument.startswith(prefix + " ") or argument == prefix:
            return kind
    return argument


def declared_kinds(blocks, pattern, kinds):
    found = {}
    for block in blocks:
        for match in re.finditer(pattern, block):
            found.setdefault(match.group("name"), []).append(kinds(match.group("params")))
    return found


# What each engine's type can pass where the export takes a kind: Inno
# Setup and NSIS pass a writable text as their string type, made long
# enough by the script.
PASSES = {
    "NSIS": {"writable text": {"text"}},
    "Inno Setup": {"writable text": {"text"}},
    "InstallShield": {},
}


def record_fields():
    """The IncludeSet record's fields from install_exports.h: (offset, size)."""
    header = open(os.path.join(ROOT, "install", "install_exports.h")).read()
    body = re.search(r"struct IncludeSetRecord \{(.*?)\};", header, re.S).group(1)
    fields, offset = [], 0
    for kind, _, size in re.findall(r"^\s*(int|char) (\w+)(?:\[(\d+)\])?;", body, re.M):
        width = 4 if kind == "int" else int(size)
        fields.append((offset, width))
        offset += width
    return fields


def installshield_record_fields(blocks):
    for block in blocks:
        typedef = re.search(r"typedef INCLUDESETRECORD\s+begin(.*?)end;", block, re.S)
        if not typedef:
            continue
        fields, offset = [], 0
        for kind, size in re.findall(r"^\s*(INT|STRING)\s+\w+(?:\[(\d+)\])?;", typedef.group(1), re.M):
            width = 4 if kind == "INT" else int(size or 0)
            fields.append((offset, width))
            offset += width
        return fields
    return None


def check_kinds(text, faults):
    signatures = c_signatures()
    engines = {
        "NSIS": declared_kinds(code_blocks(text, "nsis"), NSIS_CALL,
                               lambda p: [nsis_kind(a) for a in split_top_level(p, ",")]),
        "Inno Setup": declared_kinds(code_blocks(text, "pascal"), INNO_FUNCTION,
                                     pascal_kinds),
        "InstallShield": declared_kinds(code_blocks(text, "c"), INSTALLSHIELD_PROTOTYPE,
                                        lambda p: [installshield_kind(a) for a in split_top_level(p, ",")]),
    }
    checked = 0
    for engine, declared in engines.items():
        for name, declarations in declared.items():
            wanted = signatures.get(name)
            if wanted is None:
                continue
            for kinds in declarations:
                for number, (want, have) in enumerate(zip(wanted, kinds), 1):
                    if have != want and have not in PASSES[engine].get(want, set()):
                        faults.append(f"{engine}: {name}'s argument {number} is declared as {have}, "
                                      f"the export takes {want}")
                checked += 1
    record = record_fields()
    if installshield_record_fields(code_blocks(text, "c")) != record:
        faults.append(f"InstallShield: INCLUDESETRECORD does not lay out the record's fields "
                      f"(offset, size) {record}")
    return checked


def main():
    path = os.path.join(ROOT, "docs", "reference.md")
    text = open(path, encoding="utf-8").read()
    exports = export_lists()
    faults = []

    dll = None
    seen = set()
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("## "):
            named = re.search(r"(\w+)\.dll", line)
            dll = named.group(1) if named and named.group(1) in LISTS else None
            continue
        heading = HEADING.match(line)
        if line.startswith("### ") and "ordinal" in line and not heading:
            faults.append(f"line {number}: an export heading not in the form "
                          f"### `Name` — ordinal N, K arguments: {line}")
        if not heading:
            continue
        name, ordinal, count = heading.group(1), int(heading.group(2)), int(heading.group(3))
        if dll is None:
            faults.append(f"line {number}: {name} stands under no DLL's section")
        elif name not in exports[dll]:
            faults.append(f"line {number}: {dll}.dll has no export {name}")
        elif exports[dll][name] != (ordinal, count):
            faults.append(f"line {number}: {dll}.dll exports {name} at ordinal {exports[dll][name][0]} "
                          f"with {exports[dll][name][1]} arguments, not {ordinal} and {count}")
        else:
            seen.add((dll, name))
    for dll, rows in exports.items():
        for name in rows:
            if (dll, name) not in seen:
                faults.append(f"{dll}.dll's export {name} has no heading in the reference")

    install = exports["install"]
    engines = {
        "NSIS": declared_counts(code_blocks(text, "nsis"), NSIS_CALL,
                                lambda p: len(split_top_level(p, ","))),
        "Inno Setup": declared_counts(code_blocks(text, "pascal"), INNO_FUNCTION,
                                      pascal_count),
        "InstallShield": declared_counts(code_blocks(text, "c"), INSTALLSHIELD_PROTOTYPE,
                                         lambda p: len(split_top_level(p, ","))),
    }
    for engine, declared in engines.items():
        for name, (ordinal, count) in install.items():
            if name not in declared:
                faults.append(f"{engine}: no declaration of {name}")
            elif declared[name] != {count}:
                faults.append(f"{engine}: {name} declared with {sorted(declared[name])} arguments, "
                              f"the DLL takes {count}")
        for name in declared:
            if name not in install:
                faults.append(f"{engine}: {name} is no export of install.dll")

    checked = check_kinds(text, faults)

    # The examples use the reference's declarations as they stand.
    for language, example in (("pascal", "examples/innosetup/sorbix-setup.iss"),):
        source = open(os.path.join(ROOT, example)).read()
        for number, block in enumerate(code_blocks(text, language), 1):
            if block.strip() not in source:
                faults.append(f"{example} does not hold the reference's {language} block {number} as it stands")

    listed = set(int(i) for i in re.findall(r"^\| (\d+) \|", text[text.index("### 3.2"):text.index("### 3.3")],
                                            re.M))
    sample = open(os.path.join(ROOT, "docs", "sxinsres-sample.rc")).read()
    in_sample = set(int(i) for i in re.findall(r"^\s+(\d+)\s+\"", sample, re.M))
    if not listed or listed != in_sample:
        faults.append(f"string ids: the reference lists {sorted(listed)}, the sample table holds "
                      f"{sorted(in_sample)}")

    for fault in faults:
        print("reference: " + fault)
    if not faults:
        print(f"reference: {len(seen)} export headings and the declarations of "
              f"{len(install)} exports for {len(engines)} installers agree with the export lists; "
              f"the argument types of {checked} declarations with install_exports.h")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
