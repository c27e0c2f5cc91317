// The libusb-0.1 calls of the core, on WebUSB. Works on the page's navigator.usb and on
// any object with the same interface (Node's npm `usb` WebUSB). Every call resolves with
// 0 or a count on success, a negative errno value on failure, as libusb-0.1 does.
"use strict";
(function (root) {
    const FlashFilter = { vendorId: 0x22b8, productId: 0x1801 };
    const ErrNoDevice = -19, ErrIo = -5, ErrBadHandle = -9, ErrTimeout = -110;
    const ErrPipe = -32, ErrOverflow = -75, ErrAccess = -13;
    const TimedOut = {};

    function isPhone(device) {
        return device.vendorId === FlashFilter.vendorId && device.productId === FlashFilter.productId;
    }

    function errnoOf(error) {
        const name = error && error.name;
        if (name === "NotFoundError") return ErrNoDevice;
        if (name === "SecurityError") return ErrAccess;
        return ErrIo;
    }

    // Resolves with the promise's value, or TimedOut after ms (none when ms <= 0).
    function race(promise, ms) {
        if (!(ms > 0)) return promise;
        let timer;
        const limit = new Promise((resolve) => { timer = setTimeout(() => resolve(TimedOut), ms); });
        return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
    }

    function create(usb) {
        const devices = [];          // granted phones present now, in the order they came
        const handles = new Map();   // handle id -> { device, pendingIn, gone }
        let nextHandle = 1;
        const backend = {
            lastOpenError: null,     // the name of the error of the last failed open
            onChange: null,          // called after a phone came or left (device, came)
            isPhone,
            filter: FlashFilter,
            deviceCount: () => devices.length,
            deviceIds: (index) => devices[index] ? ((devices[index].vendorId << 16) | devices[index].productId) : 0,
            devices: () => devices.slice(),
            add(device) {
                if (isPhone(device) && !devices.includes(device)) devices.push(device);
            },
            // The phones granted earlier.
            async refresh() {
                try {
                    for (const device of await usb.getDevices()) backend.add(device);
                } catch (e) {
                    return -1;
                }
                return devices.length;
            },
            async open(index) {
                const device = devices[index];
                if (!device) return 0;
                try {
                    if (!device.opened) await device.open();
                } catch (e) {
                    backend.lastOpenError = e && e.name || "Error";
                    return 0;
                }
                backend.lastOpenError = null;
                const id = nextHandle++;
                handles.set(id, { device, pendingIn: null, gone: false });
                return id;
            },
            async close(id) {
                const h = handles.get(id);
                if (!h) return ErrBadHandle;
                handles.delete(id);
                for (const other of handles.values()) if (other.device === h.device) return 0;
                try { if (h.device.opened) await h.device.close(); } catch (e) { /* gone already */ }
                return 0;
            },
            selectConfiguration: (id, value) => call(id, (d) => d.configuration && d.configuration.configurationValue === value ? undefined : d.selectConfiguration(value)),
            claimInterface: (id, number) => call(id, (d) => d.claimInterface(number)),
            releaseInterface: (id, number) => call(id, (d) => d.releaseInterface(number)),
            clearHalt: (id, endpoint) => call(id, (d) => d.clearHalt(endpoint & 0x80 ? "in" : "out", endpoint & 0x0f)),
            async transferOut(id, endpoint, data, timeout) {
                const h = handles.get(id);
                if (!h) return ErrBadHandle;
                if (h.gone) return ErrNoDevice;
                let result;
                try {
                    result = await race(h.device.transferOut(endpoint & 0x0f, data), timeout);
                } catch (e) {
                    return errnoOf(e);
                }
                if (result === TimedOut) return ErrTimeout;
                if (result.status === "stall") return ErrPipe;
                return result.bytesWritten;
            },
            // A read that times out leaves its transferIn pending; the next read waits on
            // that one, so an answer that comes late is taken in order, never lost.
            async transferIn(id, endpoint, size, timeout) {
                const h = handles.get(id);
                if (!h) return ErrBadHandle;
                if (h.gone) return ErrNoDevice;
                if (!h.pendingIn) {
                    h.pendingIn = h.device.transferIn(endpoint & 0x0f, size).then(
                        (result) => ({ result }), (error) => ({ error }));
                }
                const settled = await race(h.pendingIn, timeout);
                if (settled === TimedOut) return ErrTimeout;
                h.pendingIn = null;
                if (settled.error) return errnoOf(settled.error);
                const r = settled.result;
                if (r.status === "stall") return ErrPipe;
                if (r.status === "babble") return ErrOverflow;
                if (!r.data) return 0;
                return new Uint8Array(r.data.buffer, r.data.byteOffset, r.data.byteLength).slice();
            },
            // The phone left the bus: its handles fail from now on.
            forget(device) {
                const at = devices.indexOf(device);
                if (at >= 0) devices.splice(at, 1);
                for (const h of handles.values()) if (h.device === device) h.gone = true;
            },
        };

        async function call(id, fn) {
            const h = handles.get(id);
            if (!h) return ErrBadHandle;
            if (h.gone) return ErrNoDevice;
            try {
                await fn(h.device);
                return 0;
            } catch (e) {
                return errnoOf(e);
            }
        }

        if (usb && usb.addEventListener) {
            usb.addEventListener("connect", (event) => {
                backend.add(event.device);
                if (backend.onChange) backend.onChange(event.device, true);
            });
            usb.addEventListener("disconnect", (event) => {
                if (!isPhone(event.device)) return;
                backend.forget(event.device);
                if (backend.onChange) backend.onChange(event.device, false);
            });
        }
        return backend;
    }

    const api = { create, FlashFilter };
    if (typeof module === "object" && module.exports) module.exports = api;
    else root.VantrelUsb = api;
})(typeof globalThis !== "undefined" ? globalThis : this);
