// A fake navigator.usb, installed before the page's scripts: one phone in flash mode whose
// protocol core is the simulated phone in WebAssembly (createSimPhone, loaded just before
// this). Tests steer it through window.__fakeUsb.
(function () {
    const NotFound = () => new DOMException("The device was disconnected.", "NotFoundError");
    const sim = { module: null };
    const ready = createSimPhone().then((m) => { sim.module = m; });
    const events = new EventTarget();
    let granted = false;
    let device = null;
    let generation = 0;
    const pendingReads = new Set();

    function withBytes(bytes, fn) {
        const m = sim.module;
        const at = m._malloc(Math.max(bytes.length, 1));
        m.HEAPU8.set(bytes, at);
        try { return fn(at); } finally { m._free(at); }
    }
    // Waits out the modelled bus time. Timers are clamped to 4 ms once they nest, which
    // would make a 1 ms USB frame cost four; a message channel yields without that clamp.
    function sleep(ms) {
        const until = performance.now() + ms;
        return new Promise((resolve) => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => {
                if (performance.now() >= until) { channel.port1.close(); resolve(); }
                else channel.port2.postMessage(0);
            };
            channel.port2.postMessage(0);
        });
    }

    function makeDevice(gen) {
        return {
            vendorId: 0x22b8, productId: 0x1801, productName: "Flash", serialNumber: "",
            opened: false, configuration: null, generation: gen,
            async open() { live(this); this.opened = true; },
            async close() { this.opened = false; for (const r of pendingReads) if (r.device === this) r.reject(new DOMException("closed", "AbortError")); },
            async selectConfiguration(value) { live(this); this.configuration = { configurationValue: value }; },
            async claimInterface(n) { live(this); if (n !== 0) throw new DOMException("no such interface", "NotFoundError"); },
            async releaseInterface() { live(this); },
            async clearHalt() { live(this); },
            async transferOut(ep, data) {
                live(this);
                const bytes = new Uint8Array(data.buffer ? data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength) : data);
                const n = withBytes(bytes, (at) => sim.module._simw_write(at, bytes.length));
                const wait = sim.module._simw_delayMs();
                if (wait > 0) await sleep(wait);
                check();
                if (n === -19) throw NotFound();
                if (n < 0) throw new DOMException("A transfer error has occurred.", "NetworkError");
                return { status: "ok", bytesWritten: n };
            },
            transferIn(ep, length) {
                live(this);
                const dev = this;
                return new Promise((resolve, reject) => {
                    const read = { device: dev, reject: (e) => { pendingReads.delete(read); reject(e); } };
                    pendingReads.add(read);
                    const attempt = async () => {
                        if (!pendingReads.has(read)) return;
                        if (!dev.opened || dev !== device) { read.reject(NotFound()); return; }
                        const m = sim.module;
                        const at = m._malloc(length);
                        const n = m._simw_read(at, length);
                        const bytes = n > 0 ? m.HEAPU8.slice(at, at + n) : null;
                        m._free(at);
                        if (n === -110) { setTimeout(attempt, 2); return; }
                        pendingReads.delete(read);
                        const wait = m._simw_delayMs();
                        if (wait > 0) await sleep(wait);
                        check();
                        if (n === -19) reject(NotFound());
                        else if (n === -75) resolve({ status: "babble", data: new DataView(new ArrayBuffer(0)) });
                        else if (n < 0) reject(new DOMException("A transfer error has occurred.", "NetworkError"));
                        else resolve({ status: "ok", data: new DataView(bytes.buffer) });
                    };
                    attempt();
                });
            },
        };
    }

    function live(dev) {
        if (dev !== device) throw NotFound();
    }

    // Follows the simulated bus: a phone that left raises disconnect, a new one connect.
    function check() {
        const now = sim.module._simw_plugged();
        if (now === generation) return;
        if (device) {
            const gone = device;
            device = null;
            for (const r of pendingReads) if (r.device === gone) r.reject(NotFound());
            // Without a serial number the browser forgets the permission with the device.
            granted = false;
            const event = new Event("disconnect");
            event.device = gone;
            events.dispatchEvent(event);
        }
        generation = now;
        if (now) device = makeDevice(now);
    }

    const usb = {
        async getDevices() { await ready; check(); return granted && device ? [device] : []; },
        async requestDevice(options) {
            await ready;
            check();
            const filters = (options && options.filters) || [];
            const fits = filters.some((f) => f.vendorId === 0x22b8 && (f.productId === undefined || f.productId === 0x1801));
            if (!device || !fits) throw new DOMException("No device selected.", "NotFoundError");
            window.__fakeUsb.requests.push(JSON.stringify(filters));
            granted = true;
            return device;
        },
        addEventListener: (...a) => events.addEventListener(...a),
        removeEventListener: (...a) => events.removeEventListener(...a),
    };
    Object.defineProperty(navigator, "usb", { value: usb, configurable: true });
    setInterval(() => { if (sim.module) check(); }, 50);

    window.__fakeUsb = {
        ready, requests: [],
        scenario: (text) => sim.module.ccall("simw_scenario", "number", ["string"], [text]),
        commandCount: (name) => sim.module.ccall("simw_commandCount", "number", ["string"], [name || ""]),
        grant() { check(); granted = true; },
        plugged: () => sim.module._simw_plugged(),
        floorMs: (reset) => sim.module._simw_floorMs(reset ? 1 : 0),
        memory(address, length) {
            const m = sim.module;
            const at = m._malloc(length);
            m._simw_memory(address >>> 0, length, at);
            const bytes = m.HEAPU8.slice(at, at + length);
            m._free(at);
            return bytes;
        },
        setMemory(address, bytes) { return withBytes(bytes, (at) => sim.module._simw_setMemory(address >>> 0, at, bytes.length)); },
    };
})();
