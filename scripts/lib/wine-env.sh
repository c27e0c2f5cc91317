# Sourced by everything that runs Wine (plain sh): a prefix of our own, never the user's
# ~/.wine; quiet unless the caller asks for Wine's debug output; and no offer to install
# Wine's Mono and Gecko add-ons.
#   wine_env DIR   use (and on first use create) the 64-bit prefix in DIR
wine_env() {
    export WINEPREFIX="$1"
    export WINEARCH=win64
    export WINEDEBUG="${WINEDEBUG:--all}"
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES-mscoree,mshtml=}"
}
