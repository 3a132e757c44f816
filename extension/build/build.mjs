#!/usr/bin/env node
// Builds the extension for one browser from the one source tree (../src) and the browser's
// small manifest file (../platform/<browser>.json over ../platform/common.json), and packs
// it. Run by the build (extension/CMakeLists.txt); every option is named:
//
//   build.mjs --browser chromium|firefox --out FOLDER --version V --site-address URL
//             --native-host NAME --firefox-id ID [--key PEM] [--testing]
//             [--crx FILE] [--xpi FILE] [--update-manifest FILE --codebase URL]
//             [--id-file FILE]
//   build.mjs --new-key PEM          writes a new RSA key for the CRX (mode 0600) unless
//                                    the file exists
//   build.mjs --host-manifest FILE --browser B --native-host NAME --host-path PATH
//             (--key PEM | --firefox-id ID)
//                                    writes the native messaging host's manifest for B
//   build.mjs --browser-files FOLDER --native-host NAME --host-path PATH --key PEM
//             --firefox-id ID --update-url URL --xpi-url URL
//                                    writes what the package installs for the browsers:
//                                    chromium-policy.json (the force-install list),
//                                    chromium-native-host.json, firefox-native-host.json,
//                                    firefox-policies.json (ExtensionSettings) and
//                                    firefox-prefs.js (unsigned extensions, for the ESR)
//
// --testing adds the test seams (src/test/): a message relay from pages and
// test-config.json. The shipped packages never have them.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { crxOf, extensionId, newKey, publicKeyDer, zipFolder } from './pack.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.join(here, '..', 'src');
const platform = path.join(here, '..', 'platform');

function options(argv) {
    const result = {};
    for (let i = 0; i < argv.length; i++) {
        const name = argv[i];
        if (!name.startsWith('--')) throw new Error(`unexpected argument ${name}`);
        const key = name.slice(2);
        if (key === 'testing') {
            result.testing = true;
            continue;
        }
        if (i + 1 >= argv.length) throw new Error(`${name} needs a value`);
        result[key] = argv[++i];
    }
    return result;
}

function need(o, ...names) {
    for (const name of names) if (!o[name]) throw new Error(`--${name} is needed`);
}

function copyTree(from, to, skip) {
    fs.mkdirSync(to, { recursive: true });
    for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
        if (skip(entry.name)) continue;
        const a = path.join(from, entry.name);
        const b = path.join(to, entry.name);
        if (entry.isDirectory()) copyTree(a, b, () => false);
        else fs.copyFileSync(a, b);
    }
}

function writeIfChanged(file, content) {
    const bytes = Buffer.isBuffer(content) ? content : Buffer.from(content);
    if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, bytes);
}

function readJson(file) {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
}

function manifestFor(o, key) {
    const manifest = { ...readJson(path.join(platform, 'common.json')) };
    Object.assign(manifest, readJson(path.join(platform, `${o.browser}.json`)));
    manifest.version = o.version;
    if (o.browser === 'chromium') manifest.key = publicKeyDer(key).toString('base64');
    if (o.browser === 'firefox') manifest.browser_specific_settings.gecko.id = o['firefox-id'];
    if (o.testing) {
        manifest.content_scripts = [...manifest.content_scripts, {
            matches: ['http://*/*', 'https://*/*'],
            js: ['test/relay.js'],
            run_at: 'document_start',
            all_frames: false,
        }];
        manifest.name += ' (test build)';
    }
    return manifest;
}

function build(o) {
    need(o, 'browser', 'out', 'version', 'site-address', 'native-host');
    if (!['chromium', 'firefox'].includes(o.browser)) throw new Error('--browser chromium|firefox');
    if (o.browser === 'firefox') need(o, 'firefox-id');
    const key = o.key ? fs.readFileSync(o.key, 'utf8') : null;
    if (o.browser === 'chromium' && !key) throw new Error('--key is needed for chromium');

    fs.rmSync(o.out, { recursive: true, force: true });
    copyTree(source, o.out, (name) => name === 'test' && !o.testing);
    const footer = path.join(o.out, 'content', 'footer.js');
    fs.writeFileSync(footer, fs.readFileSync(footer, 'utf8')
        .replace('@PALISAR_SITE_ADDRESS@', o['site-address'].replace(/['\\]/g, '')));
    fs.writeFileSync(path.join(o.out, 'config.js'),
        '// Written by the build (extension/build/build.mjs).\n' +
        `export const CONFIG = Object.freeze(${JSON.stringify({
            browser: o.browser,
            version: o.version,
            siteAddress: o['site-address'],
            nativeHost: o['native-host'],
            testing: o.testing === true,
        })});\n`);
    fs.writeFileSync(path.join(o.out, 'manifest.json'),
        JSON.stringify(manifestFor(o, key), null, 2) + '\n');

    const zip = (o.crx || o.xpi) ? zipFolder(o.out) : null;
    if (o.xpi) writeIfChanged(o.xpi, zip);
    if (o.crx) writeIfChanged(o.crx, crxOf(zip, key));
    if (o['id-file']) writeIfChanged(o['id-file'], `${extensionId(key)}\n`);
    if (o['update-manifest']) {
        need(o, 'codebase');
        writeIfChanged(o['update-manifest'],
            "<?xml version='1.0' encoding='UTF-8'?>\n" +
            "<gupdate xmlns='http://www.google.com/update2/response' protocol='2.0'>\n" +
            `  <app appid='${extensionId(key)}'>\n` +
            `    <updatecheck codebase='${o.codebase}' version='${o.version}' />\n` +
            '  </app>\n</gupdate>\n');
    }
}

function hostManifest(o) {
    need(o, 'host-manifest', 'browser', 'native-host', 'host-path');
    const manifest = {
        name: o['native-host'],
        description: 'Palisar settings for the Palisar extension',
        path: o['host-path'],
        type: 'stdio',
    };
    if (o.browser === 'chromium') {
        need(o, 'key');
        manifest.allowed_origins = [`chrome-extension://${extensionId(fs.readFileSync(o.key, 'utf8'))}/`];
    } else {
        need(o, 'firefox-id');
        manifest.allowed_extensions = [o['firefox-id']];
    }
    writeIfChanged(o['host-manifest'], JSON.stringify(manifest, null, 2) + '\n');
}

function browserFiles(o) {
    need(o, 'browser-files', 'native-host', 'host-path', 'key', 'firefox-id', 'update-url', 'xpi-url');
    const folder = o['browser-files'];
    const id = extensionId(fs.readFileSync(o.key, 'utf8'));
    const json = (value) => `${JSON.stringify(value, null, 2)}\n`;
    const host = (allowed) => json({
        name: o['native-host'],
        description: 'Palisar settings for the Palisar extension',
        path: o['host-path'],
        type: 'stdio',
        ...allowed,
    });
    writeIfChanged(path.join(folder, 'chromium-policy.json'),
        json({ ExtensionInstallForcelist: [`${id};${o['update-url']}`] }));
    writeIfChanged(path.join(folder, 'chromium-native-host.json'),
        host({ allowed_origins: [`chrome-extension://${id}/`] }));
    writeIfChanged(path.join(folder, 'firefox-native-host.json'),
        host({ allowed_extensions: [o['firefox-id']] }));
    writeIfChanged(path.join(folder, 'firefox-policies.json'), json({
        policies: {
            ExtensionSettings: {
                [o['firefox-id']]: {
                    installation_mode: 'force_installed',
                    install_url: o['xpi-url'],
                    private_browsing: true,
                },
            },
        },
    }));
    writeIfChanged(path.join(folder, 'firefox-prefs.js'),
        '// Palisar: Firefox ESR installs the Palisar extension, which is not signed by Mozilla,\n' +
        '// only while this is false (the package sets it for the machine).\n' +
        'pref("xpinstall.signatures.required", false);\n');
}

try {
    const o = options(process.argv.slice(2));
    if (o['new-key']) {
        if (!fs.existsSync(o['new-key'])) {
            fs.mkdirSync(path.dirname(o['new-key']), { recursive: true });
            fs.writeFileSync(o['new-key'], newKey(), { mode: 0o600 });
        }
    } else if (o['host-manifest']) {
        hostManifest(o);
    } else if (o['browser-files']) {
        browserFiles(o);
    } else {
        build(o);
    }
} catch (error) {
    console.error(`extension build: ${error.message}`);
    process.exit(1);
}
