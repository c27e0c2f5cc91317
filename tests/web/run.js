// The page tests: the built page in headless Chromium, the phone a fake navigator.usb
// around the simulated phone in WebAssembly. Prints "N passed, M failed".
// node run.js DIST SIMPHONE.js FIXTURE_DIR VANTREL [SCREENSHOT.png] [CASE...]
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { launch, openPage } = require("./cdp");

const [dist, simJs, fixture, vantrel, shot, ...only] = process.argv.slice(2);
const injected = fs.readFileSync(simJs, "utf8") + "\n" + fs.readFileSync(path.join(__dirname, "fake_usb.js"), "utf8");
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm", ".json": "application/json" };

function serve() {
    const root = path.resolve(dist);
    const server = http.createServer((req, res) => {
        const file = path.join(root, decodeURIComponent(req.url.split("?")[0]).replace(/\/$/, "/index.html"));
        if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
        res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
        fs.createReadStream(file).pipe(res);
    });
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The texts of a language file in slot order.
function lngTexts(file) {
    return new TextDecoder("windows-1252").decode(fs.readFileSync(file)).split(/\r?\n/)
        .filter((line) => line && line[0] !== ";").map((line) => line.replace(/^[^=]*="?/, "").replace(/"$/, ""));
}
const plain = (t) => t.replace(/&(.)/g, "$1").replace(/\.\.\.$/, "").trim();

function check(condition, what) {
    if (!condition) throw new Error(what);
}

// A fresh page with the fake phone (scenario applied before the page looks for it).
async function load(ctx, scenario, options) {
    const page = await openPage(ctx.browser);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    const setup = scenario ? `window.__fakeUsb.ready.then(() => window.__fakeUsb.scenario(${JSON.stringify(scenario)}));` : "";
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: injected + "\n" + setup });
    // Each case starts with no stored options.
    await page.send("Storage.clearDataForOrigin", { origin: new URL(ctx.url).origin, storageTypes: "local_storage" });
    await page.send("Page.navigate", { url: ctx.url });
    await page.until("document.body && document.body.dataset.ready === '1'", 15000, "the page to start");
    if (!options || options.connect !== false) {
        await page.eval("document.getElementById('connect').click()");
        await page.until("document.getElementById('status-version').textContent.includes('FW')", 10000, "the phone's versions");
    }
    return page;
}

async function chooseFile(page, id, file) {
    const { root } = await page.send("DOM.getDocument");
    const { nodeId } = await page.send("DOM.querySelector", { nodeId: root.nodeId, selector: "#" + id });
    await page.send("DOM.setFileInputFiles", { nodeId, files: [path.resolve(file)] });
}

const state = (page) => page.eval("document.getElementById('status').dataset.state");
const textOf = (page, id) => page.eval(`document.getElementById(${JSON.stringify(id)}).textContent`);
async function jobEnd(page, ms) {
    try {
        return await page.until("['done','error'].includes(document.getElementById('status').dataset.state)", ms || 120000, "the job to end");
    } catch (e) {
        const tail = await page.eval("[document.getElementById('progress-label').textContent, ...[...document.querySelectorAll('#log li')].slice(-3).map(l => l.textContent), document.getElementById('message-text').textContent].join(' | ')");
        throw new Error(e.message + ": " + tail);
    }
}

async function memory(page, address, length) {
    const b64 = await page.eval(`(() => { const b = window.__fakeUsb.memory(${address}, ${length}); let s = ""; for (let i = 0; i < b.length; i += 32768) s += String.fromCharCode.apply(null, b.subarray(i, i + 32768)); return btoa(s); })()`);
    return Buffer.from(b64, "base64");
}

async function chooseUpdate(page, file) {
    await chooseFile(page, "update-file", file);
    await page.until("document.getElementById('check-findings').textContent !== ''", 20000, "the file check");
}

const cases = {
    // The backend on its own: a transferIn that outlives its time-out stays pending, and
    // the next read takes its data; nothing is lost and no second transfer is started.
    async "a timed-out read keeps its transfer for the next read"() {
        const { create } = require(path.resolve(dist, "usb_backend.js"));
        let started = 0, deliver = null;
        const device = {
            vendorId: 0x22b8, productId: 0x1801, opened: false,
            async open() { this.opened = true; },
            async close() { this.opened = false; },
            transferIn() { started++; return new Promise((resolve) => { deliver = resolve; }); },
            async transferOut(ep, data) { return { status: "ok", bytesWritten: data.length }; },
        };
        const backend = create({ getDevices: async () => [device] });
        check(await backend.refresh() === 1, "the granted phone is listed");
        const h = await backend.open(0);
        check(h > 0, "opened");
        check(await backend.transferIn(h, 0x82, 64, 30) === -110, "the first read times out");
        deliver({ status: "ok", data: new DataView(Uint8Array.of(2, 65, 3).buffer) });
        const got = await backend.transferIn(h, 0x82, 64, 30);
        check(got instanceof Uint8Array && got.length === 3 && got[1] === 65, "the late answer goes to the next read");
        check(started === 1, "no second transferIn while one was pending");
        check(await backend.transferIn(h, 0x82, 64, 20) === -110 && started === 2, "then a new transfer");
        backend.forget(device);
        check(await backend.transferIn(h, 0x82, 64, 20) === -19, "a phone that left answers no-device");
    },

    // The 1/64 set goes in, is read back, and the phone's memory holds every image.
    async "update of a 1/64 set with read-back"(ctx) {
        const page = await load(ctx);
        try {
            await chooseUpdate(page, path.join(fixture, "flash.sbf"));
            check(!(await page.eval("document.getElementById('update-start').disabled")), "start is enabled for a good file");
            check(await page.eval("document.getElementById('verify').checked"), "read-back is on by default");
            await page.eval("document.getElementById('update-start').click()");
            await page.until("document.getElementById('status').dataset.state === 'busy'", 5000, "busy");
            const beforeUnload = await page.eval("(() => { const e = new Event('beforeunload', {cancelable: true}); window.dispatchEvent(e); return e.defaultPrevented; })()");
            check(beforeUnload, "the page asks before it is closed while the job owns the phone");
            check(await jobEnd(page) && (await state(page)) === "done", "the update ends done, not " + (await state(page)) + ": " + (await textOf(page, "message-text")));
            check((await page.eval("window.__fakeUsb.commandCount('READ')")) > 0, "the written groups were read back");
            check((await page.eval("window.__fakeUsb.commandCount('RESTART')")) === 1, "the phone was restarted");
            for (const name of fs.readdirSync(path.join(fixture, "images")).filter((n) => /^[0-9A-F]{8}\.smg$/i.test(n))) {
                const want = fs.readFileSync(path.join(fixture, "images", name));
                const address = parseInt(name.slice(0, 8), 16);
                if (address < 0x10000000) continue; // the RAM loader runs in RAM, it is not kept
                const got = await memory(page, address, want.length);
                check(got.equals(want), "the phone holds image " + name);
            }
            check((await page.eval("document.getElementById('progress-label').textContent")) === "0%", "the progress display is reset");
            const log = await textOf(page, "log");
            check(log.length > 0, "the log pane has the job's lines");
            await page.until("!document.getElementById('notice').hidden", 5000, "the page to say the phone left");
            check(/left/.test(await textOf(page, "notice")) && !(await page.eval("document.getElementById('connect').disabled")), "the page offers Connect again after RESTART");
            if (shot) {
                const { data } = await page.send("Page.captureScreenshot", { format: "png" });
                fs.writeFileSync(shot, Buffer.from(data, "base64"));
            }
        } finally { await page.close(); }
    },

    // Three groups come out of the phone; the download splits into exactly the bytes they hold.
    async "backup of three groups, download byte for byte"(ctx) {
        const page = await load(ctx);
        try {
            const groups = { 7: [0x11dbf800, 0x800], 6: [0x118da4c8, 0x32000], 4: [0x13f40000, 0x40000] };
            const seeded = {};
            for (const [row, [address, size]] of Object.entries(groups)) {
                const bytes = Buffer.alloc(size);
                for (let i = 0; i < size; i++) bytes[i] = (i * 7 + Number(row) * 31 + (i >> 10)) & 0xff;
                seeded[row] = bytes;
                await page.eval(`window.__fakeUsb.setMemory(${address}, Uint8Array.from(atob(${JSON.stringify(bytes.toString("base64"))}), c => c.charCodeAt(0)))`);
                await page.eval(`document.getElementById('cg-${row}').click()`);
            }
            await page.eval("document.querySelector('#tab-backup').click()");
            await chooseFile(page, "loader-file", path.join(fixture, "Default.ldr"));
            await page.until("(() => { try { return true; } catch (e) { return false; } })()");
            await new Promise((r) => setTimeout(r, 300));
            check(await page.eval("document.getElementById('backup-download').hidden"), "no download before the backup");
            await page.eval("document.getElementById('backup-start').click()");
            check(await jobEnd(page) && (await state(page)) === "done", "the backup ends done: " + (await textOf(page, "message-text")));
            check(!(await page.eval("document.getElementById('backup-download').hidden")), "the download is offered");
            const b64 = await page.eval(`fetch(document.getElementById('backup-download').href).then(r => r.arrayBuffer()).then(b => { const u = new Uint8Array(b); let s = ""; for (let i = 0; i < u.length; i += 32768) s += String.fromCharCode.apply(null, u.subarray(i, i + 32768)); return btoa(s); })`);
            const work = fs.mkdtempSync(path.join(os.tmpdir(), "vantrel-web-split-"));
            try {
                const file = path.join(work, "backup.sbf");
                fs.writeFileSync(file, Buffer.from(b64, "base64"));
                execFileSync(vantrel, ["--work-dir", work, "split", file], { stdio: "ignore" });
                for (const [row, [address]] of Object.entries(groups)) {
                    const name = address.toString(16).toUpperCase().padStart(8, "0") + ".smg";
                    const got = fs.readFileSync(path.join(work, name));
                    check(got.equals(seeded[row]), "the backup holds the bytes of " + name);
                }
                check(fs.readFileSync(path.join(work, "CodeGroups.dat"), "latin1").trim().split(/\r?\n/).length === 4, "loader and three groups in the backup");
            } finally { fs.rmSync(work, { recursive: true, force: true }); }
            check((await page.eval("window.__fakeUsb.commandCount('POWER_DOWN')")) === 1, "the phone was powered down");
        } finally { await page.close(); }
    },

    // A damaged file is refused at once and cannot be started; the phone hears nothing of it.
    async "a refused file"(ctx) {
        const page = await load(ctx);
        const work = fs.mkdtempSync(path.join(os.tmpdir(), "vantrel-web-bad-"));
        try {
            const good = fs.readFileSync(path.join(fixture, "flash.sbf"));
            const bad = Buffer.from(good.subarray(0, Math.floor(good.length / 2)));
            const file = path.join(work, "cut.sbf");
            fs.writeFileSync(file, bad);
            await chooseUpdate(page, file);
            check(await page.eval("document.getElementById('check-findings').classList.contains('refused')"), "the findings say refused");
            check(/error/.test(await textOf(page, "check-findings")), "the findings list errors");
            check(await page.eval("document.getElementById('update-start').disabled"), "a refused file cannot be started");
            await page.eval("document.getElementById('update-start').click()");
            await new Promise((r) => setTimeout(r, 300));
            check((await page.eval("window.__fakeUsb.commandCount('')")) === await page.eval("window.__fakeUsb.commandCount('RQSW')"), "nothing but version queries reached the phone");
        } finally { await page.close(); fs.rmSync(work, { recursive: true, force: true }); }
    },

    // Pulled out during the writes: the job fails with a message, the page says the phone
    // left and offers Connect again.
    async "unplug mid-write"(ctx) {
        const page = await load(ctx, "unplug-after 6 BIN");
        try {
            await chooseUpdate(page, path.join(fixture, "flash.sbf"));
            await page.eval("document.getElementById('update-start').click()");
            check(await jobEnd(page) && (await state(page)) === "error", "the update ends in error");
            check(!(await page.eval("document.getElementById('message').hidden")), "a message says why");
            await page.until("!document.getElementById('notice').hidden", 5000, "the notice that the phone left");
            check(!(await page.eval("document.getElementById('connect').disabled")), "Connect is offered again");
            check((await textOf(page, "status-phone")) === "No phone connected", "the status says no phone");
            check((await page.eval("window.__fakeUsb.commandCount('RESTART')")) === 0, "no restart was sent");
        } finally { await page.close(); }
    },

    // The phone answers ERR to a block: the job stops with the message, never reports done.
    async "an ERR refusal"(ctx) {
        const page = await load(ctx, "refuse 4 BIN");
        try {
            await chooseUpdate(page, path.join(fixture, "flash.sbf"));
            await page.eval("document.getElementById('update-start').click()");
            check(await jobEnd(page) && (await state(page)) === "error", "the update ends in error");
            check((await page.eval("document.getElementById('message').dataset.kind")) === "0", "an error message is shown");
            check((await page.eval("window.__fakeUsb.commandCount('RESTART')")) === 0, "no restart after the refusal");
            check(!(await page.eval("document.getElementById('update-start').disabled")), "the controls come back");
        } finally { await page.close(); }
    },

    // Options are kept in the browser's storage across a reload; the language switch relabels
    // the page from the language file, decoded from its code page.
    async "options kept across reload and the language switch"(ctx) {
        const page = await load(ctx, "", { connect: false });
        try {
            check((await textOf(page, "status-phone")) === "No phone connected", "no phone before Connect");
            await page.eval("document.getElementById('tab-options').click()");
            await page.eval(`(() => { const s = document.getElementById('opt-block-size'); s.value = '4096'; document.getElementById('opt-verify').checked = false; document.getElementById('opt-language').value = 'LangIt.lng'; document.getElementById('opt-apply').click(); })()`);
            await page.until("document.getElementById('opt-saved').textContent !== ''", 5000, "the options to be saved");
            check((await textOf(page, "tab-update")) === "Aggiornamento", "the Italian texts are shown");
            check((await textOf(page, "opt-block-size-label")) === "Velocità scrittura:", "cp1252 text decoded");
            // No English text is left that the Italian file translates: every text node and
            // accessible name of the page, hidden panels too.
            const english = lngTexts(path.join(dist, "lang", "LangEn.lng"));
            const italian = lngTexts(path.join(dist, "lang", "LangIt.lng"));
            const translated = new Set(english.filter((t, i) => t && italian[i] && plain(t) !== plain(italian[i])).map(plain));
            const shown = JSON.parse(await page.eval(`JSON.stringify((() => {
                const out = [], walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
                while (walk.nextNode()) out.push(walk.currentNode.nodeValue);
                for (const e of document.querySelectorAll('[aria-label]')) out.push(e.getAttribute('aria-label'));
                return out;
            })())`));
            const left = [...new Set(shown.map(plain).filter((t) => translated.has(t)))];
            check(translated.has("Tools") && translated.has("Phone status"), "the page's own texts are in the language files");
            check(left.length === 0, "English left on the Italian page: " + left.join(" | "));
            // The file check's findings speak the chosen language too.
            const work = fs.mkdtempSync(path.join(os.tmpdir(), "vantrel-web-it-"));
            try {
                const good = fs.readFileSync(path.join(fixture, "flash.sbf"));
                fs.writeFileSync(path.join(work, "cut.sbf"), good.subarray(0, Math.floor(good.length / 2)));
                await chooseUpdate(page, path.join(work, "cut.sbf"));
                const findings = await textOf(page, "check-findings");
                check(/errore/.test(findings) && !/\berrors?\b/.test(findings), "the findings in Italian: " + findings);
            } finally { fs.rmSync(work, { recursive: true, force: true }); }
            await page.eval("window.__beforeReload = true");
            await page.send("Page.reload");
            await page.until("!window.__beforeReload && document.body && document.body.dataset.ready === '1'", 15000, "the reloaded page");
            await page.eval("document.getElementById('tab-options').click()");
            check((await page.eval("document.getElementById('opt-block-size').value")) === "4096", "block size kept");
            check(!(await page.eval("document.getElementById('opt-verify').checked")), "verify off kept");
            check(!(await page.eval("document.getElementById('verify').checked")), "the update panel shows the same setting");
            check((await page.eval("document.getElementById('opt-language').value")) === "LangIt.lng", "language kept");
            check((await textOf(page, "tab-update")) === "Aggiornamento", "Italian after reload");
            await page.eval(`(() => { document.getElementById('opt-language').value = 'LangEn.lng'; document.getElementById('opt-apply').click(); })()`);
            await page.until("document.getElementById('tab-update').textContent === 'Update'", 5000, "English again");
        } finally { await page.close(); }
    },

    // Every control the tests and screen readers use has its id and a name; the filter is exact.
    async "controls, connect filter and a phone's width"(ctx) {
        const page = await load(ctx);
        try {
            const filters = JSON.parse((await page.eval("window.__fakeUsb.requests[0]")) || "[]");
            check(filters.length === 1 && filters[0].vendorId === 0x22b8 && filters[0].productId === 0x1801, "requestDevice asks for 22b8:1801 only");
            check((await textOf(page, "status-phone")) === "Phone in flash mode", "the status says the phone is there");
            const unnamed = await page.eval(`(() => {
                const ids = ['update-file','connect','update-start','backup-start','opt-block-size','verify','opt-verify','progress','log','status','opt-language','tools-file','tools-info','tools-check','tools-convert'];
                for (let r = 0; r < 8; r++) ids.push('cg-' + r);
                return ids.filter(id => { const e = document.getElementById(id); if (!e) return true;
                    const named = e.getAttribute('aria-label') || (e.labels && e.labels.length && e.labels[0].textContent.trim()) || e.textContent.trim();
                    return !named; });
            })()`);
            check(unnamed.length === 0, "controls without an id or a name: " + unnamed.join(", "));
            check((await page.eval("document.getElementById('status').getAttribute('role')")) === "status", "status role");
            console.log("     page ready " + (await page.eval("document.body.dataset.readyMs")) + " ms after navigation began");
            // A phone's width: nothing wider than the screen.
            await page.send("Emulation.setDeviceMetricsOverride", { width: 360, height: 740, deviceScaleFactor: 2, mobile: true });
            const wide = await page.eval("document.documentElement.scrollWidth");
            const over = await page.eval("[...document.querySelectorAll('body *')].filter(e => e.getBoundingClientRect().right > 361).map(e => e.id || e.tagName).slice(0, 5).join(', ')");
            check(wide <= 360, "the page fits a phone's width (" + wide + " px: " + over + ")");
        } finally { await page.close(); }
    },
};

(async () => {
    const server = await serve();
    const ctx = { url: `http://127.0.0.1:${server.address().port}/index.html`, browser: await launch() };
    let passed = 0, failed = 0;
    try {
        for (const [name, run] of Object.entries(cases)) {
            if (only.length && !only.some((o) => name.includes(o))) continue;
            const began = Date.now();
            try {
                await run(ctx);
                passed++;
                console.log(`ok   ${name} (${Date.now() - began} ms)`);
            } catch (e) {
                failed++;
                console.log(`FAIL ${name}: ${e.message}`);
            }
        }
    } finally {
        await ctx.browser.close();
        server.close();
    }
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed ? 1 : 0);
})();
