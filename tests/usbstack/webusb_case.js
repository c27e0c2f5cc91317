// One case of the page's USB backend on a real USB stack: the core built for Node and
// web/usb_backend.js over npm's usb WebUSB object, driven the way the page drives them
// (connect/disconnect events, one call into the core at a time). Writes what the page
// would show to stdout: status lines, log lines and messages.
//   node webusb_case.js CORE_DIR IN_DIR monitor SECONDS
//   node webusb_case.js CORE_DIR IN_DIR update BLOCK_SIZE FLASH_FILE
//   node webusb_case.js CORE_DIR IN_DIR backup GROUP OUT_FILE
// Exit status: the job's outcome (0 done), 1 otherwise.
"use strict";
const fs = require("fs");
const path = require("path");
const { WebUSB } = require("usb");

const [coreDir, inDir, what, ...args] = process.argv.slice(2);
const VantrelUsb = require(path.join(coreDir, "usb_backend.js"));
const createVantrel = require(path.join(coreDir, "vantrel.js"));
const Root = "/vantrel";
const SlotNoPhone = 11, MessageError = 0;
const say = (line) => process.stdout.write(line + "\n");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page finds a phone granted earlier with getDevices; here every device is granted.
const webusb = new WebUSB({ allowAllDevices: true });

// npm's usb hears of devices coming and going from the udev daemon, which the test guest
// does not run: the connect and disconnect events the browser would raise come from a
// look at getDevices every 200 ms instead.
function withPolledEvents(usb) {
    const listeners = { connect: [], disconnect: [] };
    let present = null;
    const look = async (silent) => {
        // A phone in the middle of a call is present; reading it now would crash.
        if (callsUnderWay > 0 || looking) return;
        let lookDone;
        looking = new Promise((resolve) => { lookDone = resolve; });
        let phone = null;
        try {
            const devices = await usb.getDevices();
            phone = devices.find((d) => d.vendorId === VantrelUsb.FlashFilter.vendorId && d.productId === VantrelUsb.FlashFilter.productId) || null;
        } catch (e) { /* as none */ } finally {
            looking = null;
            lookDone();
        }
        if (present && !phone) {
            const device = present;
            present = null;
            if (!silent) for (const fn of listeners.disconnect) fn({ device });
        } else if (!present && phone) {
            present = adaptDevice(phone);
            if (!silent) for (const fn of listeners.connect) fn({ device: present });
        }
    };
    return {
        // Once the core is loaded, as the page's events come after its start.
        async start() {
            await look(true);
            setInterval(look, 200);
        },
        getDevices: async () => (present ? [present] : []),
        addEventListener: (type, fn) => listeners[type].push(fn),
    };
}
const usb = withPolledEvents(webusb);
const backend = VantrelUsb.create(usb);

// The phone as the browser's WebUSB shows it, over npm's usb device. Two differences are
// bridged: npm's transfers take a third argument, a time-out (1 s when left out) after which
// they are cancelled, where WebUSB transfers never time out and the page's backend keeps
// its own, so here they get a day; and npm's device refuses to be read (even its ids) while
// one of its transfers is under way, so the ids are taken once, and a look for devices and
// a call on the device never run at the same time: the look waits while one runs, a call
// waits for a look to end. Every failed transfer is shown with npm's reason.
const NoTimeoutMs = 86400000;
let callsUnderWay = 0;
let looking = null;
async function counted(start) {
    while (looking) await looking;
    callsUnderWay++;
    try {
        return await start();
    } finally {
        callsUnderWay--;
    }
}
function adaptDevice(device) {
    const shown = (name) => (error) => {
        say("usb: " + name + " failed: " + (error && (error.message || error.name) || error));
        throw error;
    };
    return {
        vendorId: device.vendorId,
        productId: device.productId,
        get opened() { return device.opened; },
        get configuration() { return device.configuration; },
        open: () => counted(() => device.open()),
        close: () => counted(() => device.close()),
        selectConfiguration: (value) => counted(() => device.selectConfiguration(value)),
        claimInterface: (number) => counted(() => device.claimInterface(number)),
        releaseInterface: (number) => counted(() => device.releaseInterface(number)),
        clearHalt: (direction, number) => counted(() => device.clearHalt(direction, number)),
        transferIn: (endpoint, length) => counted(() => device.transferIn(endpoint, length, NoTimeoutMs)).catch(shown("transferIn")),
        transferOut: (endpoint, data) => counted(() => device.transferOut(endpoint, data, NoTimeoutMs)).catch(shown("transferOut")),
    };
}

// Every failed USB call on the output, for the judge's report.
for (const name of ["open", "selectConfiguration", "claimInterface", "releaseInterface", "clearHalt", "transferOut", "transferIn"]) {
    const real = backend[name];
    backend[name] = async (...values) => {
        const got = await real(...values);
        if (typeof got === "number" && ((got < 0 && got !== -110) || (name === "open" && got === 0)))
            say("usb: " + name + " " + got + (name === "open" ? " " + backend.lastOpenError : ""));
        return got;
    };
}
let M = null;
let chain = Promise.resolve();
let jobRunning = false;
let errors = 0;

function core(fn) {
    const next = chain.then(fn);
    chain = next.catch(() => {});
    return next;
}
const call = (name, values) => Promise.resolve(M.ccall(name, "number",
    values.map((v) => typeof v === "string" ? "string" : "number"), values, { async: true }));

const ui = {
    appendLog: (line) => say("log: " + line),
    setProgress() {},
    setGroupProgress() {},
    isGroupTicked: () => false,
    setStatus: (part, value) => { if (value) status(value); },
    showMessage: (body, caption, kind) => {
        if (kind === MessageError) errors++;
        say("message: " + caption + ": " + body);
    },
    setJobRunning: (running) => { jobRunning = running; },
};

// The monitor case ends a second after the phone came and left again.
let seenPhone = false, phoneGone = null;
const gone = new Promise((resolve) => { phoneGone = resolve; });
function status(value) {
    say("status: " + value);
    if (value === M.cpText(M._web_text(SlotNoPhone))) {
        if (seenPhone) phoneGone();
    } else {
        seenPhone = true;
    }
}

async function poll(askVersion) {
    if (jobRunning) return 0;
    if (backend.deviceCount() === 0) {
        status(M.cpText(M._web_text(SlotNoPhone)));
        return 0;
    }
    const found = await core(() => call("web_poll", [askVersion ? 1 : 0]));
    if (found === 2) say("notice: the phone cannot be opened (" + backend.lastOpenError + ")");
    return found;
}

backend.onChange = (device, came) => {
    if (came) { poll(true); return; }
    say("notice: the phone has left the bus");
    status(M.cpText(M._web_text(SlotNoPhone)));
    core(() => M._web_phoneLeft());
};

// Waits for the phone as the program's --wait does: a phone that came is taken from
// the connect event, one present at the start from getDevices.
async function waitForPhone(seconds) {
    const until = Date.now() + seconds * 1000;
    try {
        for (const device of await usb.getDevices()) backend.add(device);
    } catch (e) {
        say("notice: getDevices failed: " + e);
    }
    while (backend.deviceCount() === 0 && Date.now() < until) await sleep(100);
    return backend.deviceCount() > 0;
}

async function main() {
    M = await createVantrel({ vantrelUsb: backend, vantrelUi: ui });
    M.FS.mkdirTree(Root);
    for (const name of fs.readdirSync(inDir))
        if (/\.(lng|ldr)$/i.test(name)) M.FS.writeFile(Root + "/" + name, fs.readFileSync(path.join(inDir, name)));
    M.ccall("web_start", "number", ["string"], [Root]);
    if (M.ccall("web_loadLanguage", "number", ["string"], [Root + "/LangEn.lng"]) !== 0) throw new Error("no language file");
    await usb.start();

    if (what === "monitor") {
        // The page: the phones present at load, then the events and a poll every 2 s.
        if (await backend.refresh() > 0) await poll(true);
        else await poll(false);
        const timer = setInterval(() => poll(true), 2000);
        await Promise.race([gone.then(() => sleep(1000)), sleep(Number(args[0]) * 1000)]);
        clearInterval(timer);
        await chain;
        return 0;
    }
    if (what === "update") {
        const [blockSize, file] = args;
        M.FS.writeFile(Root + "/flash.sbf", fs.readFileSync(file));
        if (!(await waitForPhone(30))) { say("no phone"); return 1; }
        await core(() => M._web_setOptions(Number(blockSize), 1));
        await core(() => call("web_poll", [0]));
        const outcome = await core(() => call("web_update", [Root + "/flash.sbf"]));
        return outcome === 0 && errors === 0 ? 0 : 1;
    }
    if (what === "backup") {
        const [group, outFile] = args;
        const rows = M.cpText(M._web_groupRows()).trim().split("\n");
        const row = rows.findIndex((line) => line.startsWith("CG" + group + " "));
        if (row < 0) { say("no row for CG" + group); return 1; }
        if (!(await waitForPhone(30))) { say("no phone"); return 1; }
        await core(() => call("web_poll", [0]));
        const out = Root + "/backup.sbf";
        const outcome = await core(() => call("web_backup", [out, 1 << row]));
        // Kept only when the build said it is whole, as the page offers it.
        if (outcome === 0) fs.writeFileSync(outFile, M.FS.readFile(out));
        return outcome === 0 && errors === 0 ? 0 : 1;
    }
    throw new Error("unknown case " + what);
}

main().then((status) => process.exit(status), (error) => {
    say("fault: " + (error && error.stack || error));
    process.exit(1);
});
