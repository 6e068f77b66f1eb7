# Sourced by every script that runs Windows programs for the tests: sets
# $wine and $wineserver to the Wine of the run it belongs to. make test32
# exports SORBIX_WINE_BIN, the bin folder of the WoW64 Wine that runs the
# 32-bit build (tools/wine-wow64.sh); without it the run is make test's, on
# Debian's wine64.
if [ -n "${SORBIX_WINE_BIN:-}" ]; then
  wine=$SORBIX_WINE_BIN/wine
  wineserver=$SORBIX_WINE_BIN/wineserver
else
  wine=/usr/lib/wine/wine64
  wineserver=/usr/lib/wine/wineserver
fi
