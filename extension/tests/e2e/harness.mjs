// One end-to-end test: its scratch user (HOME and the XDG folders: the registry stand-in,
// the reload event, the browsers' profiles), its loopback sites, its settings document
// (made and saved as the editor does, by palisar_extension_test_settings) and its browser.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium, launchFirefox } from './browsers.mjs';
import { Sites } from './sites.mjs';

export const STATUS_HOST = 'status.palisar.test';

export function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

export class Test {
    constructor(options, browserName) {
        this.options = options;
        this.browserName = browserName;
        this.scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'palisar-e2e-'));
        this.env = { ...process.env, TMPDIR: this.scratch };
        for (const [variable, folder] of [['HOME', 'home'], ['XDG_CONFIG_HOME', 'config'],
            ['XDG_DATA_HOME', 'data'], ['XDG_CACHE_HOME', 'cache'], ['XDG_RUNTIME_DIR', 'runtime']]) {
            this.env[variable] = path.join(this.scratch, folder);
            fs.mkdirSync(this.env[variable], { mode: 0o700 });
        }
        delete this.env.DISPLAY;
        this.sites = new Sites();
        this.sites.html(STATUS_HOST, '/', '<!DOCTYPE html><title>status</title><p>status</p>');
        this.testConfig = {};
        this.version = options.version ?? '2.0';
        this.document = path.join(this.scratch, 'Palisar.xml');
        this.started = null;
    }

    // The default document with the edits (palisar_extension_test_settings' forms), saved
    // and recorded as the configured one.
    settings(...edits) {
        execFileSync(this.options['settings-tool'], ['write', this.document, ...edits], { env: this.env });
    }

    // A save as Quillet's: the document changed and the reload event set. Returns when the
    // event was set (Date.now()'s clock).
    save(...edits) {
        const out = execFileSync(this.options['settings-tool'], ['save', this.document, ...edits],
            { env: this.env });
        return Number(out.toString().trim());
    }

    async start(options = {}) {
        await this.sites.start();
        this.started = this.browserName === 'chromium'
            ? await launchChromium(this, options) : await launchFirefox(this, options);
        this.browser = this.started.browser;
        return this.started;
    }

    // The processes the test's browser started that still run (palisar-native-host among
    // them): those whose environment names the test's runtime folder.
    ownProcesses() {
        const mark = `XDG_RUNTIME_DIR=${this.env.XDG_RUNTIME_DIR}\0`;
        const found = [];
        for (const entry of fs.readdirSync('/proc')) {
            if (!/^[0-9]+$/.test(entry) || Number(entry) === process.pid) continue;
            try {
                if (`${fs.readFileSync(`/proc/${entry}/environ`, 'latin1')}\0`.includes(mark))
                    found.push(Number(entry));
            } catch {
                // gone, or not ours to read
            }
        }
        return found;
    }

    async close() {
        try {
            await this.started?.close();
            // The native host ends once the browser has closed its pipe; one that does not
            // within a few seconds is ended here, by its id.
            const end = Date.now() + 5000;
            while (this.ownProcesses().length && Date.now() < end) await sleep(100);
            for (const pid of this.ownProcesses()) {
                try {
                    process.kill(pid, 'SIGKILL');
                } catch {
                    // already gone
                }
            }
        } finally {
            await this.sites.stop();
            // The native host may still be ending (it goes once the browser has).
            fs.rmSync(this.scratch, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
        }
    }

    async waitFor(condition, what, timeoutMs = 10000) {
        const end = Date.now() + timeoutMs;
        let last = null;
        for (;;) {
            let value;
            try {
                value = await condition();
            } catch (error) {
                value = undefined;
                last = error;
            }
            if (value) return value;
            if (Date.now() > end) {
                throw new Error(`timed out waiting for ${what}` +
                    (last ? ` (last: ${String(last.message ?? last).split('\n')[0]})` : ''));
            }
            await sleep(100);
        }
    }

    async newPage() {
        return this.browser.newPage();
    }

    // Asks the extension through the test build's relay on a web page of the test's.
    async ask(page, command) {
        return page.evaluate((c) => new Promise((resolve) => {
            const id = Math.random();
            const timer = setTimeout(() => resolve(null), 1000);
            window.addEventListener('message', function answer(event) {
                if (event.source !== window || !event.data || event.data.id !== id ||
                    !('palisarTestReply' in event.data)) return;
                window.removeEventListener('message', answer);
                clearTimeout(timer);
                resolve(event.data.palisarTestReply);
            });
            window.postMessage({ palisarTest: { id, command: c } }, '*');
        }), command);
    }

    // Waits until the extension runs with its settings and has passed its gate; returns the
    // page it asked on.
    async ready(condition = (s) => s.haveSettings && s.phase === 'open') {
        let page = null;
        await this.waitFor(async () => {
            // A page of its own for every try: one whose navigation was held by the gate
            // may not load again in every browser.
            if (page) await page.close().catch(() => {});
            page = await this.newPage();
            await page.goto(`http://${STATUS_HOST}/`, { waitUntil: 'load', timeout: 5000 });
            const status = await this.ask(page, 'status');
            this.lastStatus = status;
            return status && condition(status);
        }, 'the extension to be ready', 30000).catch((error) => {
            throw new Error(`${error.message}; it said ${JSON.stringify(this.lastStatus)}`);
        });
        return page;
    }

    async status(page) {
        return this.ask(page, 'status');
    }

    // Where a page is, asked of the page itself: for the extension's own pages WebDriver
    // BiDi keeps the address the tab had before.
    static async whereIs(page) {
        try {
            return await Promise.race([
                page.evaluate(() => location.href),
                sleep(1000).then(() => ''),
            ]);
        } catch {
            return '';
        }
    }

    // The extension's page NAME (lock, notice, blocked) in some tab, once it is there.
    // The extension's page NAME (lock, notice, blocked) in some tab, once it is there (and
    // `which` says it is the one).
    async extensionPage(name, timeoutMs = 15000, which = null) {
        const prefix = `${this.started.extensionOrigin}/pages/${name}.html`;
        return this.waitFor(async () => {
            for (const page of await this.browser.pages()) {
                if (!(await Test.whereIs(page)).startsWith(prefix)) continue;
                if (!which || await which(page)) return page;
            }
            return null;
        }, `the extension's ${name} page`, timeoutMs);
    }

    // Sends the page to an address from the page itself, without waiting for a load: for
    // navigations the extension refuses (they end on its block page, or nowhere).
    async send(page, url) {
        await page.evaluate((u) => {
            window.location.href = u;
        }, url);
    }

    // Waits until the browser has no window left (it ends, or shows no page).
    async everyWindowClosed(timeoutMs = 15000) {
        const gone = await Promise.race([
            this.started.exited.then(() => true),
            this.waitFor(async () => (await this.browser.pages()).length === 0, 'no pages', timeoutMs)
                .then(() => true, () => false),
        ]);
        assert.ok(gone, 'the browser still has windows');
    }

    async screenshot(page, name) {
        const folder = process.env.PALISAR_E2E_SCREENSHOTS;
        if (!folder) return;
        fs.mkdirSync(folder, { recursive: true });
        await page.screenshot({ path: path.join(folder, `${this.browserName}-${name}.png`) });
    }
}
