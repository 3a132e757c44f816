#!/usr/bin/env node
// The browser extension's figures, measured in the real browsers with the extension's test
// build (the same code as the package, with its status seam) and the real
// palisar-native-host, against loopback sites:
//
//   push      from the reload event (the save's end) to the new settings deciding, for
//             10^5 and 10^6 banned hosts, in Chromium and Firefox; and what the extension
//             holds for 10^6 hosts in Chromium: its lists' bytes and its heap's growth,
//             beside the hosts' text
//   images    a page of 1,000 images from its own site, loaded with the extension and
//             without it (the same Chromium with no extension), median of the loads
//
//   measure.mjs push|images [--browsers chromium,firefox] [--loads N] BUILD_FOLDER
// BUILD_FOLDER is a built tree (build/): the driver must be installed there (ctest -L e2e
// does it, or extension/tests/npm-ci.mjs). The installed-by-policy Chromium needs root,
// as the end-to-end tests do; run it under the tests' lock:
//   flock -x /run/lock/palisar-e2e-chromium.lock bench/extension/measure.mjs push build

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Test, sleep } from '../../extension/tests/e2e/harness.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

function options(argv) {
    const o = { browsers: 'chromium,firefox', loads: 15 };
    const rest = [];
    for (let i = 0; i < argv.length; i++) {
        if (argv[i].startsWith('--')) o[argv[i].slice(2)] = argv[++i];
        else rest.push(argv[i]);
    }
    [o.what, o.build] = rest;
    if (!o.what || !o.build) throw new Error('measure.mjs push|images BUILD_FOLDER');
    const build = path.resolve(o.build);
    return {
        ...o,
        driver: path.join(build, 'extension/tests/node/node_modules'),
        extension: path.join(build, 'extension/test'),
        key: path.join(build, 'extension/palisar-extension.pem'),
        'firefox-id': 'palisar@korvane.example',
        'native-host': path.join(build, 'nativehost/palisar-native-host'),
        'settings-tool': path.join(build, 'extension/tests/palisar_extension_test_settings'),
    };
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

// The default document with `count` banned hosts, written as text (the editor's own
// documents are the same elements).
function writeDocument(t, count) {
    const text = execFileSync(t.options['settings-tool'], ['default'], { env: t.env }).toString();
    const names = [];
    let bytes = 0;
    for (let i = 0; i < count; i++) {
        const name = `banned-host-${i}.example.net`;
        names.push(`<${name}/>`);
        bytes += name.length + 1;  // one line each in a host list
    }
    let doc = text.replace('<Banned/>', `<Banned>${names.join('')}</Banned>`);
    if (t.options.popupOff) doc = doc.replace('<popup>1</popup>', '<popup>0</popup>');
    fs.writeFileSync(t.document, doc);
    execFileSync(t.options['settings-tool'], ['locate', t.document], { env: t.env });
    return bytes;
}

// Chromium: the background's JavaScript heap after a full collection, through DevTools.
async function backgroundHeap(t) {
    const worker = t.browser.targets().find((target) => target.type() === 'service_worker' &&
        target.url().startsWith(t.started.extensionOrigin));
    if (!worker) return null;
    const session = await worker.createCDPSession();
    await session.send('HeapProfiler.collectGarbage');
    // The JavaScript heap, and the typed arrays' memory outside it (the lists live there).
    const usage = await session.send('Runtime.getHeapUsage');
    await session.detach();
    return usage.usedSize + (usage.backingStorageSize ?? 0) + (usage.embedderHeapUsedSize ?? 0);
}

async function push(o, browser) {
    for (const count of (o.counts ?? "100000,1000000").split(",").map(Number)) {
        const t = new Test(o, browser);
        try {
            const textBytes = writeDocument(t, count);
            await t.start();
            const started = Date.now();
            let page = await t.ready((s) => s.haveSettings && s.phase === 'open' && s.banned === count);
            const first = Date.now() - started;
            const heapBefore = browser === 'chromium' ? await backgroundHeap(t) : null;
            const times = [];
            for (let round = 0; round < Number(o.rounds ?? 5); round++) {
                const before = (await t.status(page)).received;
                // From the moment the save set the reload event.
                const saved = t.save(`banned=added-${round}.example.org`);
                for (;;) {
                    const status = await t.status(page);
                    if (status && status.received > before && status.banned === count + round + 1) break;
                    if (Date.now() - saved > 60000) throw new Error('no new settings');
                    await sleep(5);
                }
                times.push(Date.now() - saved);
                if (o.verbose) {
                    const tm = (await t.status(page)).timing;
                    console.log(`   event→loading ${tm.loadingAt - saved}, →first chunk ${tm.firstAt - saved}, ` +
                        `→last chunk ${tm.lastAt - saved}, →applied ${tm.appliedAt - saved}, ` +
                        `→seen ${times[times.length - 1]} ms; taking ${tm.taking.toFixed(0)} ms in ${tm.chunks} chunks`);
                }
            }
            const status = await t.status(page);
            const heapAfter = browser === 'chromium' ? await backgroundHeap(t) : null;
            console.log(`${browser} ${count} hosts: first settings ${first} ms after the start; ` +
                `reload event to new decisions ${times.join(', ')} ms (median ${median(times)})`);
            console.log(`  hosts' text ${(textBytes / 1e6).toFixed(1)} MB; the lists hold ` +
                `${(status.listBytes / 1e6).toFixed(1)} MB (${(status.listBytes / textBytes).toFixed(2)}x)` +
                (heapAfter !== null ? `; the background's memory ${(heapAfter / 1e6).toFixed(1)} MB ` +
                    `(${(heapAfter / textBytes).toFixed(2)}x the text; ${(heapBefore / 1e6).toFixed(1)} MB ` +
                    'before the reloads)' : ''));
            page = null;
        } finally {
            await t.close();
        }
    }
}

async function imagesPage(o) {
    const results = {};
    // The two alternate, three browsers each, so that the machine's other work falls on both.
    for (const mode of ['policy', 'none', 'policy', 'none', 'policy', 'none']) {
        const t = new Test(o, 'chromium');
        try {
            let body = '<!DOCTYPE html><html><body>';
            for (let i = 0; i < 1000; i++) {
                t.sites.image('www.example.com', `/image-${i}.png`);
                body += `<img src='http://www.example.com/image-${i}.png' width=4 height=4>`;
            }
            t.sites.html('www.example.com', '/', `${body}</body></html>`);
            t.settings('banned=ads.example.net');
            await t.start({ mode });
            const page = mode === 'none' ? await t.newPage() : await t.ready();
            const times = [];
            for (let i = 0; i < Number(o.loads) + 2; i++) {
                await page.goto(`http://www.example.com/?load=${i}`, { waitUntil: 'load' });
                const duration = await page.evaluate(() =>
                    performance.getEntriesByType('navigation')[0].duration);
                const loaded = await page.evaluate(() =>
                    [...document.images].filter((image) => image.naturalWidth === 1).length);
                if (loaded !== 1000) throw new Error(`${loaded} images loaded`);
                if (i >= 2) times.push(duration);  // the first two warm up
            }
            (results[mode] ??= []).push(...times);
            if (mode === 'policy' && o.verbose) console.log(JSON.stringify((await t.status(page)).decideStats));
        } finally {
            await t.close();
        }
    }
    const quartiles = (values) => {
        const sorted = [...values].sort((a, b) => a - b);
        return [0.25, 0.5, 0.75].map((q) => sorted[Math.floor(q * (sorted.length - 1))].toFixed(0));
    };
    const withIt = median(results.policy);
    const without = median(results.none);
    console.log(`1,000 images from the page's own site, Chromium, ${results.policy.length} loads each: ` +
        `with the extension ${quartiles(results.policy).join(' / ')} ms (quartiles), without ` +
        `${quartiles(results.none).join(' / ')} ms; the median ${(((withIt / without) - 1) * 100).toFixed(1)}% slower`);
}

const o = options(process.argv.slice(2));
if (o.what === 'push') {
    for (const browser of o.browsers.split(',')) await push(o, browser);
} else if (o.what === 'images') {
    await imagesPage(o);
} else {
    throw new Error(`nothing to measure called ${o.what}`);
}
void top;
