#!/bin/sh
# build-inno-example.sh BIN ISCC SCRIPT: compiles the Inno Setup example
# into BIN with ISCC.exe under the WoW64 Wine of make test32, from the
# files the setup takes in (the DLLs under test, the message module and the
# whole-setup machine's INI files), gathered in BIN/innosetup-files.
set -eu
bin=$1
iscc=$2
script=$3
here=$(cd "$(dirname "$0")" && pwd)
files=$bin/innosetup-files
rm -rf "$files"
mkdir -p "$files"
for dll in $(python3 "$here/../../tools/deliverables.py" names) sxinsres; do
  cp "$bin/$dll.dll" "$files/"
done
for ini in install.ini version.ini setup.ini depend.ini PLUGINLINK.INI; do
  cp "$bin/roundtrip/$ini" "$files/"
done
rm -f "$bin/sorbix-setup-inno.exe"
# Wine's drive Z: is the Linux root.
windows() { printf 'Z:%s' "$(realpath "$1")" | tr / '\\'; }
"$here/../wine/run-under-wine32.sh" "$iscc" /Q "/O$(windows "$bin")" "/DSetupFiles=$(windows "$files")" \
  "$(windows "$script")"
test -f "$bin/sorbix-setup-inno.exe"
