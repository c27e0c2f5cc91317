#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. The folders form layers,
# bottom first; a file may include headers of its own folder and of lower layers only.
# The simulated phone stands beside them and sees nothing but the libusb declarations.
# Tests, benchmarks and resources sit on top and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A layer=(
    [platform]=1
    [superfile]=2
    [app]=3
    [link]=4
    [jobs]=5
    [cli]=6
    [ui]=6
)
sim_allowed='^(sim/|platform/usb_api\.h$|platform/usb_win32\.h$)'

bad=0
while IFS= read -r file; do
    from=${file%%/*}
    while IFS=: read -r line target; do
        to=${target%%/*}
        # A header named without a folder sits beside the including file.
        [ "$to" = "$target" ] && continue
        if [ "$from" = sim ]; then
            [[ $target =~ $sim_allowed ]] && continue
        elif [ "$to" = "$from" ]; then
            continue
        elif [ -n "${layer[$to]:-}" ] && [ "${layer[$to]}" -lt "${layer[$from]}" ]; then
            continue
        fi
        echo "$file:$line: includes $target (layer of $from: ${layer[$from]:-beside}, of $to: ${layer[$to]:-none})"
        bad=1
    done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
        sed -E 's/^([0-9]+):.*"([^"]+)"$/\1:\2/')
done < <(find "${!layer[@]}" sim -type f \( -name "*.h" -o -name "*.cpp" \) | sort)

if [ "$bad" -ne 0 ]; then
    echo "Includes that point up a layer (see scripts/check-layers.sh)."
    exit 1
fi
echo "Layers: every include points to the same folder or a lower layer."

# What differs by system lives in platform/ (and in the window, and the simulated phone's
# two library fronts); the platform's own tests check both sides of it.
win32_allowed='^(platform|sim|ui|tests/platform)/'
while IFS=: read -r file line _; do
    [[ $file =~ $win32_allowed ]] && continue
    echo "$file:$line: _WIN32 outside platform/, sim/ and ui/"
    bad=1
done < <(git ls-files -- '*.h' '*.cpp' | xargs grep -s -n -w -H '_WIN32' || true)
if [ "$bad" -ne 0 ]; then
    echo "System-specific code belongs behind a function in platform/."
    exit 1
fi
echo "Layers: no _WIN32 outside platform/, sim/ and ui/."
