// The page's figures, printed as JSON lines: an update on the fake phone with the full-speed
// delay model (wall from Start to done, and the model's floor for the same transfers), and
// the check and split of a flash file inside the page.
// node bench.js DIST SIMPHONE.js UPDATE.sbf BIG.sbf RUNS
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const { launch, openPage } = require("../../tests/web/cdp");

const [dist, simJs, updateFile, bigFile, runsText] = process.argv.slice(2);
const runs = Number(runsText || 3);
const injected = fs.readFileSync(simJs, "utf8") + "\n" + fs.readFileSync(path.join(__dirname, "../../tests/web/fake_usb.js"), "utf8");
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm", ".json": "application/json" };

function serve() {
    const root = path.resolve(dist);
    const server = http.createServer((req, res) => {
        const url = decodeURIComponent(req.url.split("?")[0]);
        const file = url === "/bench/big.sbf" ? path.resolve(bigFile) : path.join(root, url);
        if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
        res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
        fs.createReadStream(file).pipe(res);
    });
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function pageWith(browser, url, scenario) {
    const page = await openPage(browser);
    await page.send("Page.enable");
    await page.send("Page.addScriptToEvaluateOnNewDocument", {
        source: injected + `\nwindow.__fakeUsb.ready.then(() => window.__fakeUsb.scenario(${JSON.stringify(scenario)}));`,
    });
    await page.send("Storage.clearDataForOrigin", { origin: new URL(url).origin, storageTypes: "local_storage" });
    await page.send("Page.navigate", { url });
    await page.until("document.body && document.body.dataset.ready === '1'", 20000);
    return page;
}

(async () => {
    const server = await serve();
    const url = `http://127.0.0.1:${server.address().port}/index.html`;
    const browser = await launch();
    try {
        for (let run = 0; run < runs; run++) {
            const page = await pageWith(browser, url, "usb-delay on");
            await page.eval("document.getElementById('connect').click()");
            await page.until("document.getElementById('status-version').textContent.includes('FW')", 10000);
            const { root } = await page.send("DOM.getDocument");
            const { nodeId } = await page.send("DOM.querySelector", { nodeId: root.nodeId, selector: "#update-file" });
            await page.send("DOM.setFileInputFiles", { nodeId, files: [path.resolve(updateFile)] });
            await page.until("!document.getElementById('update-start').disabled", 60000);
            // Wall from the press of Start to the status saying done, timed inside the page.
            const ms = await page.eval(`new Promise((resolve) => {
                window.__fakeUsb.floorMs(true);
                const status = document.getElementById('status');
                const began = performance.now();
                const seen = new MutationObserver(() => {
                    if (status.dataset.state === 'done' || status.dataset.state === 'error') { seen.disconnect(); resolve([performance.now() - began, status.dataset.state, window.__fakeUsb.floorMs(false)]); }
                });
                seen.observe(status, { attributes: true });
                document.getElementById('update-start').click();
            })`);
            console.log(JSON.stringify({ what: "update", wallMs: ms[0], state: ms[1], floorMs: ms[2] }));
            await page.close();
        }
        for (let run = 0; run < runs; run++) {
            const page = await pageWith(browser, url, "");
            const ms = await page.eval(`(async () => {
                const bytes = new Uint8Array(await (await fetch('/bench/big.sbf')).arrayBuffer());
                const m = await createVantrel({ vantrelUsb: VantrelUsb.create(null), vantrelUi: { appendLog() {}, setProgress() {}, setGroupProgress() {}, isGroupTicked: () => false, setStatus() {}, showMessage() {}, setJobRunning() {} } });
                m.FS.mkdirTree('/bench');
                m.ccall('web_start', 'number', ['string'], ['/bench']);
                const began = performance.now();
                m.FS.writeFile('/bench/big.sbf', bytes);
                const errors = m.ccall('web_check', 'number', ['string'], ['/bench/big.sbf']);
                const checked = performance.now();
                const split = m.ccall('web_split', 'number', ['string'], ['/bench/big.sbf']);
                const done = performance.now();
                return [checked - began, done - checked, errors, split];
            })()`);
            console.log(JSON.stringify({ what: "check+split", checkMs: ms[0], splitMs: ms[1], errors: ms[2], split: ms[3] }));
            await page.close();
        }
    } finally {
        await browser.close();
        server.close();
    }
})();
