# Judges what the guest's cases left in the shared folder (sourced by test-usbstack.sh).
# Each check that fails adds a reason; a case passes with none.
passed=0
failed=0
reasons=()

text_of() { # NAME in the language file -> its text
    grep "^$1=" "$lang" | tr -d '\r' | sed 's/^[^=]*="//; s/"$//'
}

because() { reasons+=("$*"); }

verdict() { # CASE
    local r=$share/results/$1
    if [ ! -f "$r/exit" ]; then
        because "the case did not run"
    fi
    if [ "$(cat "$r/gadget.exit" 2>/dev/null)" = "did not end" ]; then
        because "the gadget phone did not end"
    fi
    if [ ${#reasons[@]} -eq 0 ]; then
        echo "PASS $1"
        passed=$((passed + 1))
    else
        echo "FAIL $1"
        printf '     %s\n' "${reasons[@]}"
        for f in stdout stderr gadget.err; do
            [ -s "$r/$f" ] && { echo "     -- $f:"; tail -5 "$r/$f" | sed 's/^/     /'; }
        done
        failed=$((failed + 1))
    fi
    reasons=()
}

exit_is() { # CASE STATUS
    local got
    got=$(cat "$share/results/$1/exit" 2>/dev/null || echo none)
    [ "$got" = "$2" ] || because "exit status $got, expected $2"
}

# Names of the commands sent, in order, from the wire log.
commands() { awk '$2 == ">>" { print $3 }' "$share/results/$1/wire.log" 2>/dev/null; }

last_command_is() { # CASE NAME
    local last
    last=$(commands "$1" | tail -1)
    [ "$last" = "$2" ] || because "last command $last, expected $2"
}

never_sent() { # CASE NAME
    ! commands "$1" | grep -qx "$2" || because "$2 was sent"
}

wire_has() { # CASE PATTERN WHAT
    grep -q -- "$2" "$share/results/$1/wire.log" 2>/dev/null || because "wire log lacks $3"
}

out_has() { # CASE TEXT
    grep -qF -- "$2" "$share/results/$1/stdout" || because "output lacks \"$2\""
}

# Texts appear on the output in this order.
out_in_order() { # CASE TEXT...
    local case=$1 rest
    shift
    rest=$(cat "$share/results/$case/stdout")
    for t in "$@"; do
        if [[ "$rest" != *"$t"* ]]; then
            because "output lacks \"$t\" in its place"
            return
        fi
        rest=${rest#*"$t"}
    done
}

memory_holds_images() { # CASE
    local r=$share/results/$1 address length hex expect
    while read -r address length; do
        hex=$(printf '%08X' "$address")
        expect=$share/images/$hex.smg
        [ -f "$expect" ] || expect=$share/images/08000000.smg
        cmp -s "$r/mem-$address.bin" "$expect" || because "phone memory at $hex differs from the image"
    done <"$share/in/ranges"
}

# The image set; header.smg stays, as nobody deletes it.
set_removed() { # CASE
    local left
    left=$(ls "$share/results/$1/work" | grep -i -E '^[0-9a-f]{8}\.smg$|^codegroups\.dat$' || true)
    [ -z "$left" ] || because "work folder still holds: $(echo $left)"
}

largest_bin_is() { # CASE BYTES
    local largest
    largest=$(awk '$2 == ">>" && $3 == "BIN" && $4 > m { m = $4 } END { print m + 0 }' \
        "$share/results/$1/wire.log")
    [ "$largest" = "$2" ] || because "largest BIN frame $largest bytes, expected $2"
}

failed_without_restart() { # CASE
    exit_is "$1" 1
    [ -s "$share/results/$1/stderr" ] || because "no message"
    never_sent "$1" RESTART
}

judge_all() { # SHARE VANTREL LANGUAGE-FILE
    share=$1
    local vantrel=$2
    lang=$3
    local no_phone phone
    no_phone=$(text_of NoPhone)
    phone=$(text_of PhoneAttached)

    exit_is monitor 0
    out_in_order monitor "$no_phone" "$phone" "FW: R373_G_0E.30.49R / Flex: FLEX_ROW" "$no_phone"
    [ ! -s "$share/results/monitor/stderr" ] || because "messages on stderr"
    verdict monitor

    for block in 8192 4096 1280; do
        exit_is "update-$block" 0
        memory_holds_images "update-$block"
        last_command_is "update-$block" RESTART
        set_removed "update-$block"
        largest_bin_is "update-$block" $((block + 9))
        [ ! -s "$share/results/update-$block/stderr" ] || because "messages on stderr"
        verdict "update-$block"
    done

    # The superfile's records, split here, against the phone's memory.
    exit_is backup 0
    last_command_is backup POWER_DOWN
    local split=$share/results/backup/split hex
    mkdir -p "$split"
    if VANTREL_SETTINGS=$share/settings "$vantrel" --install-dir "$share/in" --work-dir "$split" \
        --language LangEn.lng split "$share/results/backup/backup.sbf" >/dev/null 2>&1; then
        for address in 0x13F40000 0x118DA4C8 0x11DBF800; do
            hex=$(printf '%08X' "$address")
            cmp -s "$split/$hex.smg" "$share/results/backup/mem-$address.bin" ||
                because "record $hex differs from the phone's memory"
            cmp -s -n "$(stat -c %s "$share/images/$hex.smg")" "$split/$hex.smg" \
                "$share/images/$hex.smg" || because "record $hex differs from what the update wrote"
        done
        local records
        records=$(ls "$split" | grep -c -E '^[0-9A-F]{8}\.smg$' || true)
        [ "$records" = 4 ] || because "$records records, expected the loader and three groups"
    else
        because "the backup superfile cannot be split"
    fi
    verdict backup

    # A phone that stops answering: the read waits out its 10 s.
    failed_without_restart stalled
    wire_has stalled "no answer: BIN" "the withheld answer"
    local cs
    cs=$(cat "$share/results/stalled/centiseconds" 2>/dev/null || echo 0)
    [ "$cs" -ge 1000 ] || because "gave up after $cs cs, before the 10 s time-out"
    verdict stalled

    failed_without_restart unplugged
    wire_has unplugged "-- unplugged" "the unplug"
    verdict unplugged

    # An answer of exactly 64 bytes: with its empty packet it is read; without, the read
    # times out, the version stays unknown, and the program goes on.
    for c in answer64-zlp answer64-nozlp; do
        exit_is "$c" 0
        wire_has "$c" "<< RQSW 64 " "a 64-byte RQSW answer"
        out_has "$c" "$phone"
    done
    out_has answer64-zlp "FW: R373_G_0E.30.49R_WITH_A_LONG_NAME / Flex: FLEX_ROW_OF_EXACTLY_64B"
    verdict answer64-zlp
    ! grep -q "FW:" "$share/results/answer64-nozlp/stdout" ||
        because "a version was shown from an answer never completed"
    verdict answer64-nozlp

    # The page's USB backend under Node.
    exit_is web-monitor 0
    out_in_order web-monitor "status: $no_phone" "status: $phone" \
        "status: FW: R373_G_0E.30.49R / Flex: FLEX_ROW" "status: $no_phone"
    [ ! -s "$share/results/web-monitor/stderr" ] || because "messages on stderr"
    verdict web-monitor

    exit_is web-update-4096 0
    memory_holds_images web-update-4096
    last_command_is web-update-4096 RESTART
    largest_bin_is web-update-4096 4105
    ! grep -q '^message:' "$share/results/web-update-4096/stdout" 2>/dev/null || because "a message was shown"
    [ ! -s "$share/results/web-update-4096/stderr" ] || because "messages on stderr"
    verdict web-update-4096

    exit_is web-backup 0
    last_command_is web-backup POWER_DOWN
    split=$share/results/web-backup/split
    mkdir -p "$split"
    if VANTREL_SETTINGS=$share/settings "$vantrel" --install-dir "$share/in" --work-dir "$split" \
        --language LangEn.lng split "$share/results/web-backup/backup.sbf" >/dev/null 2>&1; then
        cmp -s "$split/11DBF800.smg" "$share/results/web-backup/mem-0x11DBF800.bin" ||
            because "record 11DBF800 differs from the phone's memory"
        cmp -s "$split/11DBF800.smg" "$share/images/11DBF800.smg" ||
            because "record 11DBF800 differs from what the update wrote"
        local records
        records=$(ls "$split" | grep -c -E '^[0-9A-F]{8}\.smg$' || true)
        [ "$records" = 2 ] || because "$records records, expected the loader and CG18"
    else
        because "the backup superfile cannot be split"
    fi
    verdict web-backup
}
