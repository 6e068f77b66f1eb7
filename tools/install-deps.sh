#!/usr/bin/env bash
# Installs with apt-get what the build and the tests need, and does nothing
# when all of it is already there. Inno Setup's compiler, a 32-bit Windows
# program that make test32 runs under the WoW64 Wine, comes from the npm
# registry's "innosetup" package into a cache outside the tree,
# ${XDG_CACHE_HOME:-~/.cache}/sorbix/innosetup (ISCC.exe in its bin/).
set -euo pipefail

INNO_VERSION=6.4.1
cache=${XDG_CACHE_HOME:-$HOME/.cache}/sorbix

missing=()
have() { command -v "$1" >/dev/null 2>&1; }
have i686-w64-mingw32-g++ && have x86_64-w64-mingw32-g++ || missing+=(mingw-w64)
[ -x /usr/lib/wine/wine64 ] && [ -x /usr/lib/wine/wineserver ] || missing+=(wine64 wine)
have cmake || missing+=(cmake)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
have clang++ || missing+=(clang)
[ -n "$(ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.asan-x86_64.a 2>/dev/null)" ] \
  || missing+=(libclang-rt-14-dev)
have python3 || missing+=(python3)
have makensis || missing+=(nsis)
have npm || missing+=(npm)

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The package only carries the compiler (no install scripts run); the
# folder without a version is a link to the version the tests use.
inno=$cache/innosetup-$INNO_VERSION
if [ ! -f "$inno/node_modules/innosetup/bin/ISCC.exe" ]; then
  echo "Installing: innosetup $INNO_VERSION (npm) into $inno"
  mkdir -p "$inno"
  npm install --prefix "$inno" --no-audit --no-fund --ignore-scripts --loglevel=error \
    "innosetup@$INNO_VERSION" >/dev/null
fi
if [ "$(readlink "$cache/innosetup" 2>/dev/null)" != "innosetup-$INNO_VERSION" ]; then
  ln -sfn "innosetup-$INNO_VERSION" "$cache/innosetup"
fi
