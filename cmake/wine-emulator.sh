#!/bin/sh
# Runs a Windows program of this build under Wine: in the caller's WINEPREFIX when one is
# set, else in the build's own prefix (first argument), never in the user's ~/.wine.
prefix=$1
shift
. "$(dirname "$0")/../scripts/lib/wine-env.sh"
wine_env "${WINEPREFIX:-$prefix}"
exec wine "$@"
