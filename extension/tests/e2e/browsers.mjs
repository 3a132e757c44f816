// Real Chromium and Firefox ESR for the end-to-end tests, each with the extension's test
// build, palisar-native-host registered for it, and the loopback sites as their only
// network (a proxy on 127.0.0.1 that serves the tests' sites and nothing else).
//
// Chromium gets blocking webRequest only for an extension its policy installs, so the
// default mode writes a force-install policy into /etc/chromium/policies/managed (root
// only; removed again on every path) and lets Chromium install the test build's CRX from a
// file: URL. Chromium must then be started without --disable-background-networking (which
// stops policy installs), so puppeteer connects to a Chromium started here; its closed
// network is the proxy. The unpacked mode loads the folder instead (declarativeNetRequest).
// Firefox installs the folder through WebDriver BiDi, or its XPI through policies.json in
// the policy mode (root only; a policies.json that is not ours is left alone: skipped).

import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { crxOf, extensionId, zipFolder } from '../../build/pack.mjs';

export const SKIP = 77;

export class Skip extends Error {}

export async function loadPuppeteer(driverFolder) {
    const require = createRequire(path.join(driverFolder, 'index.js'));
    let entry;
    try {
        entry = require.resolve('puppeteer-core');
    } catch {
        throw new Error(`puppeteer-core is not installed in ${driverFolder} (npm ci)`);
    }
    const module = await import(pathToFileURL(entry).href);
    return module.default ?? module;
}

function which(name) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    return found.status === 0 ? found.stdout.trim() : null;
}

export function chromiumPath() {
    // Debian's binary itself: its wrapper script adds flags of its own (/etc/chromium.d).
    if (fs.existsSync('/usr/lib/chromium/chromium')) return '/usr/lib/chromium/chromium';
    return which('chromium');
}

export function firefoxPath() {
    return which('firefox-esr') ?? which('firefox');
}

const isRoot = () => typeof process.getuid === 'function' && process.getuid() === 0;

function copyFolder(from, to) {
    fs.cpSync(from, to, { recursive: true });
}

// A policy file in a folder of the machine's, written for one test and removed on every way
// out, a signal included.
class PolicyFile {
    constructor(file, content) {
        this.file = file;
        this.remove = this.remove.bind(this);
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, content, { mode: 0o644 });
        for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.once(signal, this.remove);
        process.once('exit', this.remove);
    }

    remove() {
        try {
            fs.rmSync(this.file, { force: true });
        } catch {
            // nothing left to remove
        }
    }
}

const CHROMIUM_POLICY = '/etc/chromium/policies/managed/palisar-e2e.json';
const FIREFOX_POLICY_FOLDER = '/usr/lib/firefox-esr/distribution';
const POLICY_MARK = 'palisar-e2e';

// The test's copy of the test build, with the test's clock and schedule period.
function testExtension(t, browser) {
    const folder = path.join(t.scratch, `extension-${browser}`);
    copyFolder(path.join(t.options.extension, browser), folder);
    fs.writeFileSync(path.join(folder, 'test-config.json'), JSON.stringify(t.testConfig));
    return folder;
}

// palisar-native-host of the build, registered for the test's browser only.
function writeHostManifest(file, hostPath, allowed) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, JSON.stringify({
        name: 'com.korvane.palisar',
        description: 'Palisar settings for the Palisar extension (end-to-end test)',
        path: hostPath,
        type: 'stdio',
        ...allowed,
    }));
}

// Chromium's DevToolsActivePort once it is written whole: its port, then its path.
async function devToolsPort(file, timeoutMs) {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
        try {
            const [port, endpoint] = fs.readFileSync(file, 'utf8').split('\n');
            if (/^[0-9]+$/.test(port) && endpoint && endpoint.startsWith('/')) return [port, endpoint];
        } catch {
            // not there yet
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(`${file} did not appear`);
}

export async function launchChromium(t, { mode = 'policy' } = {}) {
    const binary = chromiumPath();
    if (!binary) throw new Skip('chromium is not installed');
    if (mode === 'policy' && !isRoot())
        throw new Skip("Chromium's policy folder needs root (the installed-by-policy tests)");
    const puppeteer = await loadPuppeteer(t.options.driver);
    const key = fs.readFileSync(t.options.key, 'utf8');
    const id = extensionId(key);
    const folder = testExtension(t, 'chromium');
    const profile = path.join(t.scratch, 'chromium-profile');
    fs.mkdirSync(profile, { recursive: true });
    writeHostManifest(path.join(profile, 'NativeMessagingHosts', 'com.korvane.palisar.json'),
        t.options['native-host'], { allowed_origins: [`chrome-extension://${id}/`] });

    // Another test's policy left behind by a test that was killed goes first.
    fs.rmSync(CHROMIUM_POLICY, { force: true });
    let policy = null;
    const args = [
        '--headless=new', `--user-data-dir=${profile}`, '--remote-debugging-port=0',
        `--proxy-server=http://127.0.0.1:${t.sites.port}`, '--proxy-bypass-list=<-loopback>',
        '--no-first-run', '--no-default-browser-check', '--disable-popup-blocking',
        // No https upgrade of the tests' http addresses (there is no https here).
        '--disable-features=Translate,MediaRouter,OptimizationHints,HttpsUpgrades,' +
            'HttpsFirstBalancedModeAutoEnable',
        '--window-size=1000,700',
    ];
    if (isRoot()) args.push('--no-sandbox');
    if (mode === 'policy') {
        const crx = path.join(t.scratch, 'palisar.crx');
        fs.writeFileSync(crx, crxOf(zipFolder(folder), key));
        const update = path.join(t.scratch, 'update.xml');
        fs.writeFileSync(update,
            "<?xml version='1.0' encoding='UTF-8'?>\n" +
            "<gupdate xmlns='http://www.google.com/update2/response' protocol='2.0'>\n" +
            `  <app appid='${id}'><updatecheck codebase='${pathToFileURL(crx).href}' version='${t.version}' /></app>\n` +
            '</gupdate>\n');
        fs.chmodSync(t.scratch, 0o755);
        policy = new PolicyFile(CHROMIUM_POLICY, JSON.stringify({
            ExtensionInstallForcelist: [`${id};${pathToFileURL(update).href}`],
            // Chromium hides a force-installed extension's pages from DevTools (and so from
            // the test) unless this says otherwise.
            DeveloperToolsAvailability: 1,
            [`_${POLICY_MARK}`]: t.scratch,
        }));
    } else if (mode === 'unpacked') {
        // Nothing to install by policy here: no background traffic at all.
        args.push(`--load-extension=${folder}`, '--disable-background-networking');
    } else {
        // mode 'none': the same browser without the extension (the measurements' reference).
        args.push('--disable-background-networking');
    }
    args.push('about:blank');
    const child = spawn(binary, args, { env: t.env, stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    child.stderr.on('data', (data) => {
        log += data;
        if (log.length > 200000) log = log.slice(-100000);
    });
    const exited = new Promise((resolve) => child.on('exit', resolve));
    let browser;
    try {
        const [port, endpoint] = await devToolsPort(path.join(profile, 'DevToolsActivePort'), 15000);
        browser = await puppeteer.connect({
            browserWSEndpoint: `ws://127.0.0.1:${port}${endpoint}`, defaultViewport: null,
        });
    } catch (error) {
        child.kill('SIGKILL');
        policy?.remove();
        throw error;
    }
    return {
        kind: 'chromium',
        browser,
        extensionOrigin: `chrome-extension://${id}`,
        exited,
        log: () => log,
        async close() {
            try {
                await browser.disconnect();
            } catch {
                // already gone
            }
            child.kill('SIGTERM');
            const timer = setTimeout(() => child.kill('SIGKILL'), 3000);
            await exited;
            clearTimeout(timer);
            policy?.remove();
        },
    };
}

export async function launchFirefox(t, { mode = 'temporary' } = {}) {
    const binary = firefoxPath();
    if (!binary) throw new Skip('firefox-esr is not installed');
    if (mode === 'policy' && !isRoot())
        throw new Skip("Firefox's policies.json needs root (the installed-by-policy test)");
    const puppeteer = await loadPuppeteer(t.options.driver);
    const folder = testExtension(t, 'firefox');
    writeHostManifest(
        path.join(t.env.HOME, '.mozilla', 'native-messaging-hosts', 'com.korvane.palisar.json'),
        t.options['native-host'], { allowed_extensions: [t.options['firefox-id']] });

    let policy = null;
    if (mode === 'policy') {
        const folderReal = fs.realpathSync(FIREFOX_POLICY_FOLDER);
        const file = path.join(folderReal, 'policies.json');
        if (fs.existsSync(file)) {
            const text = fs.readFileSync(file, 'utf8');
            if (!text.includes(POLICY_MARK))
                throw new Skip(`${file} is the machine's own; it is not replaced for a test`);
        }
        const xpi = path.join(t.scratch, 'palisar.xpi');
        fs.writeFileSync(xpi, zipFolder(folder));
        fs.chmodSync(t.scratch, 0o755);
        policy = new PolicyFile(file, JSON.stringify({
            policies: {
                ExtensionSettings: {
                    [t.options['firefox-id']]: {
                        installation_mode: 'force_installed',
                        install_url: pathToFileURL(xpi).href,
                    },
                },
            },
            [POLICY_MARK]: t.scratch,
        }));
    }
    const profile = path.join(t.scratch, 'firefox-profile');
    fs.mkdirSync(profile, { recursive: true });
    let browser;
    try {
        browser = await puppeteer.launch({
            browser: 'firefox',
            executablePath: binary,
            headless: true,
            protocol: 'webDriverBiDi',
            userDataDir: profile,
            env: t.env,
            defaultViewport: null,
            extraPrefsFirefox: {
                'network.proxy.type': 1,
                'network.proxy.http': '127.0.0.1',
                'network.proxy.http_port': t.sites.port,
                'network.proxy.ssl': '127.0.0.1',
                'network.proxy.ssl_port': t.sites.port,
                'network.proxy.no_proxies_on': '',
                'network.proxy.allow_hijacking_localhost': true,
                'network.dns.native-is-localhost': true,
                'dom.disable_open_during_load': false,
                'dom.popup_allowed_events': '',
                'xpinstall.signatures.required': false,
                'extensions.webextensions.uuids': JSON.stringify({
                    [t.options['firefox-id']]: FIREFOX_UUID,
                }),
            },
        });
        if (mode !== 'policy') await browser.installExtension(folder);
    } catch (error) {
        policy?.remove();
        try {
            await browser?.close();
        } catch {
            // never started
        }
        throw error;
    }
    const exited = new Promise((resolve) => browser.once('disconnected', resolve));
    return {
        kind: 'firefox',
        browser,
        extensionOrigin: `moz-extension://${FIREFOX_UUID}`,
        exited,
        log: () => '',
        async close() {
            try {
                await browser.close();
            } catch {
                // already gone
            }
            policy?.remove();
        },
    };
}

export const FIREFOX_UUID = '6f1c2a52-5b0d-4f3e-9a41-2a9d4d1e0c24';
