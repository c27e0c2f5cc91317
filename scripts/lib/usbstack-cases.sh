# Run in the guest: each case plays the phone with vantrel-gadget and runs the real vantrel
# against it through Debian's libusb-0.1 and the kernel's USB stack. Everything a case
# leaves (exit status, output, wire log, memory dumps, work folder) goes to /share/results.
V=/opt/vantrel/vantrel
G=/opt/vantrel/vantrel-gadget
IN=/share/in
export VANTREL_SETTINGS=/tmp/settings

uptime_cs() { # centiseconds since boot
    sed 's/^\([0-9]*\)\.\([0-9][0-9]\).*/\1\2/' /proc/uptime
}

# start_phone CASE STATE DIRECTIVES: the gadget in the background
start_phone() {
    R=/share/results/$1
    mkdir -p "$R/work"
    VANTREL_SIM_STATE=$2 VANTREL_SIM_LOG=$R/wire.log VANTREL_SIM_SET=$3 \
        "$G" /dev/gadget 2>"$R/gadget.err" &
    PHONE=$!
}

# A phone stuck in the kernel is reported, not waited for: the other cases still run.
stop_phone() {
    kill "$PHONE" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$PHONE" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$PHONE" 2>/dev/null; then
        echo "did not end" >"$R/gadget.exit"
    else
        wait "$PHONE"
        echo $? >"$R/gadget.exit"
    fi
}

# run_vantrel ARGS...: in the foreground, timed
run_vantrel() {
    t0=$(uptime_cs)
    timeout 120 "$V" --install-dir "$IN" --work-dir "$R/work" --language LangEn.lng "$@" \
        >"$R/stdout" 2>"$R/stderr" </dev/null
    echo $? >"$R/exit"
    echo $(($(uptime_cs) - t0)) >"$R/centiseconds"
}

# dump STATE RANGES: the ranges listed in the file (address length) as mem-ADDRESS.bin
dump() {
    while read -r address length; do
        "$G" dump "$1" "$address" "$length" "$R/mem-$address.bin"
    done <"$2"
}

# monitor_case CASE DIRECTIVES SECONDS: vantrel monitor for a while, then SIGTERM (a
# background job of this shell starts with SIGINT ignored, and the monitor keeps that)
monitor_case() {
    start_phone "$1" "/tmp/$1.state" "$2"
    "$V" --install-dir "$IN" --work-dir "$R/work" --language LangEn.lng monitor \
        >"$R/stdout" 2>"$R/stderr" </dev/null &
    watcher=$!
    sleep "$3"
    kill -TERM "$watcher"
    wait "$watcher"
    echo $? >"$R/exit"
    stop_phone
}

update_case() { # CASE BLOCK DIRECTIVES
    start_phone "$1" "/tmp/$1.state" "$3"
    run_vantrel --block-size "$2" --wait 30 update "$IN/flash.sbf"
    stop_phone
    dump "/tmp/$1.state" "$IN/ranges"
}

echo "cases start at $(uptime_cs)"
monitor_case monitor "attached no;plug-at 2000;firmware R373_G_0E.30.49R;flex FLEX_ROW;unplug-at 8000" 11
update_case update-8192 8192 ""
update_case update-4096 4096 ""
update_case update-1280 1280 ""

# The backup reads back what the first update wrote.
start_phone backup /tmp/update-8192.state ""
run_vantrel --wait 30 backup "$R/backup.sbf" --groups 8,17,18
stop_phone
dump /tmp/update-8192.state "$IN/backup-ranges"

update_case stalled 8192 "silent 5 BIN"
update_case unplugged 8192 "unplug-after 5 BIN"

# An RQSW answer of exactly 64 bytes (7 bytes of frame around 57 of data).
version64="R373_G_0E.30.49R_WITH_A_LONG_NAME:FLEX_ROW_OF_EXACTLY_64B"
monitor_case answer64-zlp "version $version64" 5
monitor_case answer64-nozlp "version $version64;zlp off" 5
echo "cases end at $(uptime_cs)"
