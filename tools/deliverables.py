"""The list of what we ship, deliverables.list at the tree's root: for each
DLL its file name (without .dll), its folder and its CMake target."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def deliverables(root=ROOT):
    """[(name, folder, target)] in the list's order."""
    rows = []
    with open(os.path.join(root, "deliverables.list"), encoding="utf-8") as listing:
        for line in listing:
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if len(fields) != 3:
                raise ValueError("deliverables.list: cannot read row '%s'" % line.strip())
            rows.append(tuple(fields))
    return rows


def export_lists(root=ROOT):
    """[(name, path of its exports.list relative to root)]."""
    return [(name, folder + "/exports.list") for name, folder, _ in deliverables(root)]


def integration_modules(root=ROOT):
    """The names of the integration modules: the DLLs a setup script hands to
    install.dll from its setup directory."""
    return [name for name, folder, _ in deliverables(root) if folder.startswith("integrations/")]


if __name__ == "__main__":
    import sys

    # For shell scripts: "names" prints every DLL's name, "modules" the
    # integration modules' names, one a line.
    which = sys.argv[1] if len(sys.argv) > 1 else "names"
    if which not in ("names", "modules"):
        sys.exit("usage: deliverables.py [names|modules]")
    listed = [row[0] for row in deliverables()] if which == "names" else integration_modules()
    print("\n".join(listed))
