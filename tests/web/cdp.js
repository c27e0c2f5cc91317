// A small DevTools-protocol client: headless Chromium with a fresh profile, one page,
// commands with replies, and waiting for events.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const WebSocket = require("ws");

function getJson(url) {
    return new Promise((resolve, reject) => {
        http.get(url, (res) => {
            let body = "";
            res.on("data", (d) => (body += d));
            res.on("end", () => { try { resolve(JSON.parse(body)); } catch (e) { reject(e); } });
        }).on("error", reject);
    });
}

async function launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vantrel-web-"));
    const chrome = spawn(process.env.CHROMIUM || "/usr/bin/chromium", [
        "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-dev-shm-usage", "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
        "--user-data-dir=" + profile, "--window-size=1000,900", "about:blank",
    ], { stdio: ["ignore", "ignore", "pipe"], detached: true });
    let log = "";
    chrome.stderr.on("data", (d) => (log += d));
    const portFile = path.join(profile, "DevToolsActivePort");
    for (let i = 0; i < 300 && !fs.existsSync(portFile); i++) await new Promise((r) => setTimeout(r, 100));
    if (!fs.existsSync(portFile)) throw new Error("chromium did not start: " + log.slice(-500));
    const port = fs.readFileSync(portFile, "utf8").split("\n")[0];
    return {
        port,
        async close() {
            // The browser and its helper processes: the group this one leads.
            const exited = new Promise((r) => chrome.once("exit", r));
            try { process.kill(-chrome.pid, "SIGTERM"); } catch (e) { /* gone already */ }
            await exited;
            await new Promise((r) => setTimeout(r, 300));
            try {
                fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
            } catch (e) {
                console.error("note: the browser profile " + profile + " was left behind: " + e.message);
            }
        },
    };
}

// A fresh tab with its own connection.
async function openPage(browser) {
    const target = await new Promise((resolve, reject) => {
        const req = http.request({ host: "127.0.0.1", port: browser.port, path: "/json/new?about:blank", method: "PUT" }, (res) => {
            let body = "";
            res.on("data", (d) => (body += d));
            res.on("end", () => resolve(JSON.parse(body)));
        });
        req.on("error", reject);
        req.end();
    });
    const ws = new WebSocket(target.webSocketDebuggerUrl, { maxPayload: 512 * 1024 * 1024 });
    await new Promise((resolve, reject) => { ws.once("open", resolve); ws.once("error", reject); });
    let nextId = 1;
    const waiting = new Map();
    const listeners = [];
    ws.on("message", (raw) => {
        const msg = JSON.parse(raw);
        if (msg.id && waiting.has(msg.id)) {
            const { resolve, reject } = waiting.get(msg.id);
            waiting.delete(msg.id);
            msg.error ? reject(new Error(msg.error.message)) : resolve(msg.result);
        } else if (msg.method) {
            for (const l of listeners.slice()) l(msg);
        }
    });
    const page = {
        send(method, params) {
            const id = nextId++;
            ws.send(JSON.stringify({ id, method, params: params || {} }));
            return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
        },
        on(fn) { listeners.push(fn); },
        // The value of an expression (awaited when it is a promise).
        async eval(expression) {
            const r = await page.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true, userGesture: true });
            if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text);
            return r.result.value;
        },
        // Polls an expression until it is truthy.
        async until(expression, ms, what) {
            const end = Date.now() + (ms || 20000);
            for (;;) {
                const v = await page.eval(expression);
                if (v) return v;
                if (Date.now() > end) throw new Error("timed out waiting for " + (what || expression));
                await new Promise((r) => setTimeout(r, 50));
            }
        },
        async close() {
            ws.close();
            await new Promise((resolve) => {
                http.get(`http://127.0.0.1:${browser.port}/json/close/${target.id}`, (res) => { res.resume(); res.on("end", resolve); }).on("error", resolve);
            });
        },
    };
    return page;
}

module.exports = { launch, openPage };
