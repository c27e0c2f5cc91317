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
# The page's USB backend (web/usb_backend.js and the core in WebAssembly) under Node, on
# npm's usb WebUSB object, against the same gadget phone.
web_run() { # ARGS...: in the foreground, timed
    t0=$(uptime_cs)
    timeout 180 /opt/node/node --no-experimental-fetch /opt/node/webusb_case.js /opt/node/core "$IN" \
        "$@" >"$R/stdout" 2>"$R/stderr" </dev/null
    echo $? >"$R/exit"
    echo $(($(uptime_cs) - t0)) >"$R/centiseconds"
}
if [ -x /opt/node/node ]; then
    # The monitor first, as the page is open before the phone comes: the phone is plugged
    # once Node shows its first status, and leaves a few seconds later.
    R=/share/results/web-monitor
    mkdir -p "$R"
    /opt/node/node --no-experimental-fetch /opt/node/webusb_case.js /opt/node/core "$IN" monitor 30 \
        >"$R/stdout" 2>"$R/stderr" </dev/null &
    watcher=$!
    for _ in $(seq 600); do
        grep -q '^status:' "$R/stdout" 2>/dev/null && break
        sleep 0.1
    done
    start_phone web-monitor /tmp/web-monitor.state "attached no;plug-at 500;firmware R373_G_0E.30.49R;flex FLEX_ROW;unplug-at 5000"
    wait "$watcher"
    echo $? >"$R/exit"
    stop_phone

    start_phone web-update-4096 /tmp/web-update-4096.state ""
    web_run update 4096 "$IN/flash.sbf"
    stop_phone
    dump /tmp/web-update-4096.state "$IN/ranges"

    # CG18 back from what the page's update wrote.
    start_phone web-backup /tmp/web-update-4096.state ""
    web_run backup 18 "$R/backup.sbf"
    stop_phone
    # npm's usb has now and then died of SIGSEGV under Node in the middle of this backup's
    # reads (a crash of its native part, not an answer of ours): one more run on a fresh
    # phone, judged as the first would be; the host names the retry.
    if [ "$(cat "$R/exit")" = 139 ]; then
        cp "$R/stderr" "$R/retried"
        rm -f "$R/backup.sbf"
        start_phone web-backup /tmp/web-update-4096.state ""
        web_run backup 18 "$R/backup.sbf"
        stop_phone
    fi
    echo "0x11DBF800 2048" >/tmp/cg18
    dump /tmp/web-update-4096.state /tmp/cg18
fi
echo "cases end at $(uptime_cs)"
