// The page: wires the controls to the core (vantrel.js) and the core's window operations
// to the controls. One call into the core at a time; the page's USB work stays on this thread.
"use strict";
(function () {
    const Root = "/vantrel";
    const SlotNoPhone = 11, SlotOptionsSaved = 45;
    const MessageError = 0;
    const $ = (id) => document.getElementById(id);
    const usb = navigator.usb;
    const backend = VantrelUsb.create(usb);
    let M = null;
    let chain = Promise.resolve();
    let jobRunning = false;
    let jobHadError = false;
    let manifest = { version: "", languages: [] };
    let updatePath = null;
    let downloadUrls = {};

    const text = (slot) => M.cpText(M._web_text(slot)).replace(/&(.)/g, "$1");
    // A text by its slot's name, with %1, %2... filled in. The slot is looked up by a plain
    // call, never ccall: a text may be needed while a job waits inside the core, and ccall
    // would then take over the waiting job's completion.
    const slots = {};
    function slotOf(name) {
        if (!(name in slots)) {
            const size = M.lengthBytesUTF8(name) + 1, at = M._malloc(size);
            M.stringToUTF8(name, at, size);
            slots[name] = M._web_slot(at);
            M._free(at);
        }
        return slots[name];
    }
    const say = (name, ...values) => (slotOf(name) < 0 ? "" : text(slotOf(name)))
        .replace(/%(\d)/g, (all, n) => values[n - 1] !== undefined ? String(values[n - 1]) : all);
    const result = () => M.cpText(M._web_result());

    // Calls into the core run one after another, never inside each other.
    function core(fn) {
        const next = chain.then(fn);
        chain = next.catch(() => {});
        return next;
    }
    const call = (name, args, types) => Promise.resolve(M.ccall(name, "number", types || args.map((a) => typeof a === "string" ? "string" : "number"), args, { async: true }));

    function setState(state) { $("status").dataset.state = state; }
    function notice(message) {
        $("notice").textContent = message || "";
        $("notice").hidden = !message;
    }
    function showMessage(body, caption, kind) {
        if (kind === MessageError) jobHadError = true;
        $("message-caption").textContent = caption;
        $("message-text").textContent = body;
        $("message").className = "message kind-" + kind;
        $("message").dataset.kind = String(kind);
        $("message").hidden = false;
        $("message-ok").focus();
    }

    const ui = {
        appendLog(line) {
            const item = document.createElement("li");
            item.textContent = line;
            $("log").appendChild(item);
            $("log").scrollTop = $("log").scrollHeight;
            if (line.trim()) $("progress-step").textContent = line;
        },
        setProgress(percent) {
            $("progress").value = percent;
            $("progress-label").textContent = percent + "%";
        },
        setGroupProgress(row, value) {
            const cell = $("cg-progress-" + row);
            if (cell) cell.textContent = value;
            const label = $("cg-label-" + row);
            if (value && label) $("progress-step").textContent = label.textContent + ": " + value;
        },
        isGroupTicked: (row) => !!($("cg-" + row) || {}).checked,
        setStatus(part, value) {
            $(part === 0 ? "status-phone" : "status-version").textContent = value;
        },
        showMessage,
        setJobRunning(running) {
            jobRunning = running;
            for (const id of ["update-start", "backup-start", "opt-apply", "tools-info", "tools-check", "tools-convert", "connect"])
                $(id).disabled = running || (id === "update-start" && !updatePath);
            if (running) setState("busy");
        },
    };

    // ---- the phone ----
    async function poll(askVersion) {
        if (jobRunning) return;
        if (backend.deviceCount() === 0) {
            $("status-phone").textContent = text(SlotNoPhone);
            $("status-version").textContent = "";
            return;
        }
        const found = await core(() => call("web_poll", [askVersion ? 1 : 0]));
        if (found === 2)
            notice(say("WebNotOpened", backend.lastOpenError || say("WebOpenRefused")));
        else if (found === 1) notice("");
    }

    async function connect() {
        if (!usb) {
            notice(say("WebNoWebUsb"));
            return;
        }
        try {
            backend.add(await usb.requestDevice({ filters: [backend.filter] }));
        } catch (e) {
            if (e && e.name === "NotFoundError") return; // the user closed the chooser
            notice(say("WebNotChosen", e && e.message || e));
            return;
        }
        notice("");
        await poll(true);
    }

    backend.onChange = (device, came) => {
        if (came) { poll(true); return; }
        notice(say("WebPhoneLeft"));
        $("status-phone").textContent = text(SlotNoPhone);
        $("status-version").textContent = "";
        core(() => M._web_phoneLeft());
    };

    // ---- files ----
    function extensionOf(name) {
        const m = /\.(sbf|shx)$/i.exec(name || "");
        return m ? m[1].toLowerCase() : null;
    }
    async function putFile(file, folder, base) {
        const ext = extensionOf(file.name);
        if (!ext) return null;
        const bytes = new Uint8Array(await file.arrayBuffer());
        const path = Root + "/" + folder + "/" + base + "." + ext;
        M.FS.writeFile(path, bytes);
        return path;
    }
    function offerDownload(linkId, path, name) {
        const bytes = M.FS.readFile(path);
        if (downloadUrls[linkId]) URL.revokeObjectURL(downloadUrls[linkId]);
        downloadUrls[linkId] = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
        const link = $(linkId);
        link.href = downloadUrls[linkId];
        link.download = name;
        link.textContent = say("WebSave", name, bytes.length);
        link.hidden = false;
    }
    function hideDownload(linkId) { $(linkId).hidden = true; $(linkId).removeAttribute("href"); }

    async function chooseUpdateFile(file) {
        updatePath = null;
        $("update-start").disabled = true;
        const findings = $("check-findings");
        findings.className = "findings";
        $("update-file-name").textContent = file ? file.name : "";
        if (!file) { findings.textContent = ""; return; }
        const path = await putFile(file, "in", "flash");
        if (!path) {
            findings.className = "findings refused";
            findings.textContent = say("WebNotFlashName");
            return;
        }
        const errors = await core(() => call("web_check", [path]));
        const lines = result();
        if (errors > 0) {
            findings.className = "findings refused";
            findings.textContent = say("WebRefusedFile") + "\n" + lines;
            return;
        }
        findings.textContent = say("WebCheckResult") + " " + lines;
        updatePath = path;
        $("update-start").disabled = jobRunning;
    }

    async function runJob(start) {
        jobHadError = false;
        $("message").hidden = true;
        $("log").textContent = "";
        $("progress-step").textContent = "";
        ui.setProgress(0);
        await core(() => { M._web_setOptions(Number($("opt-block-size").value), $("verify").checked ? 1 : 0); });
        if (backend.deviceCount() > 0) await core(() => call("web_poll", [0]));
        const outcome = await core(start);
        setState(outcome === 0 && !jobHadError ? "done" : "error");
        return outcome;
    }

    async function startUpdate() {
        if (!updatePath || jobRunning) return;
        await runJob(() => call("web_update", [updatePath]));
    }

    async function startBackup() {
        if (jobRunning) return;
        hideDownload("backup-download");
        let mask = 0;
        for (let row = 0; row < 8; row++) if (ui.isGroupTicked(row)) mask |= 1 << row;
        const out = Root + "/out/backup.sbf";
        try { M.FS.unlink(out); } catch (e) { /* none yet */ }
        const outcome = await runJob(() => call("web_backup", [out, mask]));
        // Offered only when the build said it is whole.
        if (outcome === 0) offerDownload("backup-download", out, "backup.sbf");
    }

    // ---- tools ----
    let toolsPath = null, toolsName = "";
    async function toolsFile(file) {
        toolsPath = file ? await putFile(file, "tools", "input") : null;
        toolsName = file ? file.name : "";
        hideDownload("tools-download");
        $("tools-output").textContent = file && !toolsPath ? say("WebChooseFile") : "";
    }
    async function tool(kind) {
        if (!toolsPath) { $("tools-output").textContent = say("WebChooseFileFirst"); return; }
        hideDownload("tools-download");
        const out = $("tools-output");
        if (kind === "info") {
            const n = await core(() => call("web_info", [toolsPath]));
            out.textContent = n < 0 ? say("WebNotReadable") : say("WebImages", toolsName, n) + "\n" + say("WebImagesHeader") + "\n" + result();
        } else if (kind === "check") {
            const errors = await core(() => call("web_check", [toolsPath]));
            out.textContent = say(errors > 0 ? "WebRefused" : "WebMayBeWritten") + "\n" + result();
        } else {
            const ext = extensionOf(toolsPath) === "sbf" ? "shx" : "sbf";
            const target = Root + "/tools/output." + ext;
            const status = await core(() => call("web_convert", [toolsPath, target]));
            if (status !== 0) { out.textContent = say("WebNotConverted") + " " + result(); return; }
            const name = toolsName.replace(/\.(sbf|shx)$/i, "") + "." + ext;
            out.textContent = say("WebConverted", name);
            offerDownload("tools-download", target, name);
        }
    }

    // ---- options and texts ----
    function relabel() {
        const set = (id, slot) => { const t = text(slot); if (t) $(id).textContent = t.replace(/\.\.\.$/, ""); };
        set("tab-update", 0); set("update-title", 0); set("tab-backup", 1); set("backup-title", 1);
        set("col-group", 2); set("col-start", 3); set("col-end", 4); set("col-progress", 5);
        set("backup-start", 6); set("update-start", 8); set("update-file-label", 9);
        set("tab-options", 42); set("options-title", 42); set("opt-apply", 44);
        set("opt-language-label", 47); set("opt-block-size-label", 48);
        set("opt-speed-fast", 49); set("opt-speed-normal", 50); set("opt-speed-safe", 51);
        set("opt-verify-label", 61); set("verify-label", 61);
        // The page's own texts: data-text names the slot of an element's text, data-label
        // the slot of its accessible name.
        for (const e of document.querySelectorAll("[data-text]")) { const t = say(e.dataset.text); if (t) e.textContent = t; }
        for (const e of document.querySelectorAll("[data-label]")) { const t = say(e.dataset.label); if (t) e.setAttribute("aria-label", t); }
        if (!M._web_phoneConnected()) $("status-phone").textContent = text(SlotNoPhone);
        document.documentElement.lang = /It/.test(currentLanguage()) ? "it" : "en";
    }
    function currentLanguage() {
        const stored = localStorage.getItem("vantrel.Language");
        if (stored && manifest.languages.includes(stored)) return stored;
        // Without a choice, the browser's language where a file has it.
        const own = (navigator.language || "en").slice(0, 2).toLowerCase() === "it" ? "LangIt.lng" : "LangEn.lng";
        return manifest.languages.includes(own) ? own : manifest.languages[0];
    }
    function showOptions() {
        $("opt-language").value = currentLanguage();
        $("opt-block-size").value = String(M._web_writeSpeed());
        $("opt-verify").checked = $("verify").checked = !!M._web_verify();
    }
    async function applyOptions() {
        const language = $("opt-language").value, speed = $("opt-block-size").value;
        const verify = $("opt-verify").checked;
        localStorage.setItem("vantrel.Language", language);
        localStorage.setItem("vantrel.WriteSpeed", speed);
        localStorage.setItem("vantrel.Verify", verify ? "1" : "0");
        await core(() => {
            M._web_setOptions(Number(speed), verify ? 1 : 0);
            M.ccall("web_loadLanguage", "number", ["string"], [Root + "/" + language]);
        });
        $("verify").checked = verify;
        relabel();
        $("opt-saved").textContent = text(SlotOptionsSaved);
    }

    function buildGroupRows() {
        const body = $("group-rows");
        const rows = M.cpText(M._web_groupRows()).trim().split("\n");
        rows.forEach((line, row) => {
            const [label, start, end] = line.split("\t");
            const tr = document.createElement("tr");
            tr.innerHTML = `<td><label id="cg-label-${row}"><input type="checkbox" id="cg-${row}"> <span></span></label></td>` +
                `<td class="address">${start}</td><td class="address">${end}</td><td id="cg-progress-${row}"></td>`;
            tr.querySelector("span").textContent = label;
            body.appendChild(tr);
        });
    }

    function showPanel(name) {
        for (const tab of document.querySelectorAll(".tab")) {
            const mine = tab.id === "tab-" + name;
            tab.setAttribute("aria-pressed", String(mine));
            $(tab.getAttribute("aria-controls")).hidden = !mine;
        }
        if (name === "options") showOptions();
    }

    function wire() {
        $("connect").addEventListener("click", connect);
        for (const tab of document.querySelectorAll(".tab"))
            tab.addEventListener("click", () => showPanel(tab.id.slice(4)));
        $("update-file").addEventListener("change", (e) => chooseUpdateFile(e.target.files[0]));
        const zone = $("drop-zone");
        zone.addEventListener("dragover", (e) => { e.preventDefault(); zone.classList.add("over"); });
        zone.addEventListener("dragleave", () => zone.classList.remove("over"));
        zone.addEventListener("drop", (e) => {
            e.preventDefault();
            zone.classList.remove("over");
            if (e.dataTransfer.files[0]) chooseUpdateFile(e.dataTransfer.files[0]);
        });
        $("update-start").addEventListener("click", startUpdate);
        $("backup-start").addEventListener("click", startBackup);
        $("loader-file").addEventListener("change", async (e) => {
            const file = e.target.files[0];
            if (file) M.FS.writeFile(Root + "/Default.ldr", new Uint8Array(await file.arrayBuffer()));
        });
        $("verify").addEventListener("change", () => {
            localStorage.setItem("vantrel.Verify", $("verify").checked ? "1" : "0");
            $("opt-verify").checked = $("verify").checked;
            core(() => M._web_setOptions(M._web_writeSpeed(), $("verify").checked ? 1 : 0));
        });
        $("tools-file").addEventListener("change", (e) => toolsFile(e.target.files[0]));
        $("tools-info").addEventListener("click", () => tool("info"));
        $("tools-check").addEventListener("click", () => tool("check"));
        $("tools-convert").addEventListener("click", () => tool("convert"));
        $("opt-apply").addEventListener("click", applyOptions);
        $("message-ok").addEventListener("click", () => { $("message").hidden = true; });
        window.addEventListener("beforeunload", (e) => {
            if (!jobRunning) return;
            e.preventDefault();
            e.returnValue = "";
        });
    }

    async function start() {
        wire();
        manifest = await (await fetch("manifest.json")).json();
        M = await createVantrel({
            vantrelUsb: backend, vantrelUi: ui,
            // A fault inside the core: nothing more can be done without a reload.
            onAbort: (what) => {
                jobRunning = false;
                setState("error");
                notice(M ? say("WebFault", what) : "The program stopped on an internal fault (" + what + "). Reload the page.");
            },
        });
        for (const folder of ["", "/in", "/out", "/tools"]) M.FS.mkdirTree(Root + folder);
        await Promise.all(manifest.languages.map(async (name) => {
            const bytes = new Uint8Array(await (await fetch("lang/" + name)).arrayBuffer());
            M.FS.writeFile(Root + "/" + name, bytes);
        }));
        M.ccall("web_start", "number", ["string"], [Root]);
        for (const name of ["WebNotOpened", "WebOpenRefused", "WebNoWebUsb", "WebNotChosen", "WebPhoneLeft", "WebSave", "WebFault"]) slotOf(name);
        M.ccall("web_loadLanguage", "number", ["string"], [Root + "/" + currentLanguage()]);
        for (const name of manifest.languages) {
            const option = document.createElement("option");
            option.value = name;
            option.textContent = name.replace(/^Lang|\.lng$/g, "");
            $("opt-language").appendChild(option);
        }
        $("about-version").textContent = manifest.version;
        buildGroupRows();
        showOptions();
        relabel();
        if (!usb) notice(say("WebNoWebUsb"));
        else if (await backend.refresh() > 0) await poll(true);
        setInterval(() => { if (!jobRunning) poll(true); }, 2000);
        document.body.dataset.readyMs = String(Math.round(performance.now()));
        document.body.dataset.ready = "1";
    }
    start().catch((e) => { notice("The page could not start: " + e); setState("error"); });
})();
