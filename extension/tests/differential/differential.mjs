#!/usr/bin/env node
// The differential test of the browser extension's decisions: one set of settings and one
// script of browser events (navigations in several windows, sub-resource requests of every
// kind, windows closing) through the real filter (palisar_extension_decisions, libpalisar's
// classes) and through the extension's own code (the settings as palisar-native-host sends
// them, read by the extension's receiver, decided by its Decider). Every decision must be
// the same; the first differences are printed.
//
// The addresses are what a browser hands both: each generated address is made canonical by
// the WHATWG URL parser first, as Chromium and Firefox do before anything sees it.
//
//   differential.mjs --settings-tool P --decisions-tool P --native-host P [--hosts N]
//                    [--seed S] [--keep]

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import {
    allowRule, bannerRulesWanted, blockRule, rulesAllow,
} from '../../src/lib/bannerrules.js';
import { Decider } from '../../src/lib/decider.js';
import { filterActive } from '../../src/lib/rules.js';
import { settingsFromHost } from '../support/nativehost.mjs';

function options(argv) {
    const o = { hosts: 100000, seed: 24 };
    for (let i = 0; i < argv.length; i++) {
        const name = argv[i].replace(/^--/, '');
        if (name === 'keep') o.keep = true;
        else o[name] = argv[++i];
    }
    o.hosts = Number(o.hosts);
    o.seed = Number(o.seed);
    for (const needed of ['settings-tool', 'decisions-tool', 'native-host'])
        if (!o[needed]) throw new Error(`--${needed} is needed`);
    return o;
}

// A small seeded generator (mulberry32), so a failure can be run again exactly.
function randomness(seed) {
    let a = seed >>> 0;
    const next = () => {
        a = (a + 0x6d2b79f5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    return {
        next,
        int: (n) => Math.floor(next() * n),
        pick: (list) => list[Math.floor(next() * list.length)],
        chance: (p) => next() < p,
    };
}

const LETTERS = 'abcdefghijklmnopqrstuvwxyz';
// Names spelt in ways the filter's lists must handle: capitals, international names, the
// letters whose capitals are ASCII (long s, dotless i), the Kelvin sign, a final dot, the
// leading W of the same-site rule, hosts of four characters or fewer.
const SPECIAL_NAMES = [
    'B\u00fccher.example', 'stra\u00dfe.example', '\u017fite.example', '\u0131ndex.example',
    '\u212aelvin.example', 'dot.example.', 'Mixed.Case.EXAMPLE', 'www.special.example',
    'web.special.example', 'w.io', 'a.bc', 'wiki.a.bc', 'under_score.example',
    'Trailing.Dot.Example.', 'xn--bcher-kva.example', 'caf\u00e9.example',
];

function label(r, length = 1 + r.int(12)) {
    let text = LETTERS[r.int(26)];
    const chars = LETTERS + '0123456789-';
    for (let i = 1; i < length; i++) text += chars[r.int(chars.length)];
    if (text.endsWith('-')) text += 'x';
    return text;
}

function listedNames(r, count) {
    const names = new Set(SPECIAL_NAMES);
    const tlds = ['com', 'net', 'org', 'example', 'de', 'io'];
    while (names.size < count) {
        const labels = 1 + r.int(4);
        let name = label(r);
        for (let i = 1; i < labels; i++) name += `.${label(r)}`;
        if (labels > 1 || r.chance(0.2)) name += `.${r.pick(tlds)}`;
        if (r.chance(0.08)) name = `www.${name}`;
        else if (r.chance(0.03)) name = `w${name}`;
        if (r.chance(0.1)) name = name.replace(/[a-z]/g, (c) => (r.chance(0.5) ? c.toUpperCase() : c));
        if (r.chance(0.01)) name += '.';
        names.add(name);
    }
    return [...names];
}

// Addresses near a listed name: itself in other spellings, a subdomain, its parent, with and
// without a leading www or w, with a port, user info, an escape.
function addressFor(r, name) {
    const host = name.replace(/\.$/, '');
    const parts = host.split('.');
    const hosts = [
        name, host, `${host}.`, host.toUpperCase(), `sub.${host}`, `www.${host}`,
        parts.slice(1).join('.') || host, `w${host}`, host.replace(/^www\./i, ''),
        host.replace(/^www\./i, 'web.'),
    ];
    const h = r.pick(hosts);
    const forms = [
        `http://${h}/`, `https://${h}/page?q=1#f`, `http://${h}:8080/x`,
        `http://user:secret@${h}/`, `HTTP://${h}/`, `http://${h}/a/b.png`,
        `http://%${h.charCodeAt(0).toString(16)}${h.slice(1)}/`,
    ];
    return r.pick(forms);
}

const ODD_ADDRESSES = [
    'http://127.0.0.1/', 'http://0x7f.1/', 'http://[::1]:8080/', 'http://[0:0::1]/',
    `http://${'a'.repeat(63)}.${'b'.repeat(63)}.${'c'.repeat(63)}.${'d'.repeat(63)}.example/`,
    `http://${'e'.repeat(63)}.${'f'.repeat(63)}.${'g'.repeat(63)}.${'h'.repeat(60)}/`,
    `http://${'e'.repeat(63)}.${'f'.repeat(63)}.${'g'.repeat(63)}.${'h'.repeat(59)}/`,
    'ftp://ftp.example/', 'file:///tmp/page.html', 'about:blank', 'data:text/html,x',
    'javascript:void(0)', 'ws://ws.example/', 'https://a!b.example/', 'http://x*y.example/',
    'http://q~r.example/', 'http://%77ww.special.example/', 'http://b\u00fccher.example/',
    'http://stra\u00dfe.example/', 'http://xn--strae-oqa.example/', 'http://site.example/',
    'http://index.example/', 'http://kelvin.example/', 'http://w.io/', 'http://io/',
    'http://a.bc/', 'http://www.a.bc/', 'http://wiki.a.bc/', 'http://caf\u00e9.example/',
    'http://xn--caf-dma.example/', 'http://dot.example/', 'http://dot.example./',
];

const TYPES = [
    'image', 'image', 'image', 'sub_frame', 'script', 'stylesheet', 'object', 'media',
    'xmlhttprequest', 'font', 'ping', 'other', 'imageset', 'object_subrequest', 'websocket',
];

function canonical(address) {
    try {
        return new URL(address).href;
    } catch {
        return null;
    }
}

// The script: lines of the decisions tool's format. Half the requests go near the host
// of a page some window opened last (its own resources, its other spellings with and
// without a leading W label, its parent), as a page's own requests do; the rest anywhere.
function script(r, names, count) {
    const lines = [];
    const windows = ['w1', 'w2', 'w3', 'w4'];
    const opened = new Map();  // window -> the host it was last sent to
    const address = () => {
        if (r.chance(0.12)) return r.pick(ODD_ADDRESSES);
        if (r.chance(0.15)) return `http://${label(r)}.${label(r)}.example/`;
        return addressFor(r, r.pick(names));
    };
    const nearAPage = () => {
        const hosts = [...opened.values()];
        if (hosts.length === 0) return address();
        return addressFor(r, r.pick(hosts));
    };
    let decisions = 0;
    while (decisions < count) {
        const roll = r.next();
        let line = null;
        if (lines.length === 0 || roll < 0.25) {
            const url = canonical(address());
            const window = r.pick(windows);
            if (url && !/[\t\n]/.test(url)) {
                line = `N\t${window}\t${url}`;
                try {
                    opened.set(window, new URL(url).hostname || 'none.example');
                } catch {
                    // not a URL with a host
                }
            }
        } else if (roll < 0.253) {
            const window = r.pick(windows);
            opened.delete(window);
            line = `C\t${window}`;
        } else {
            const url = canonical(r.chance(0.5) ? nearAPage() : address());
            if (url && !/[\t\n]/.test(url)) line = `R\t${r.pick(TYPES)}\t${url}`;
        }
        if (!line) continue;
        lines.push(line);
        if (!line.startsWith('C\t')) decisions++;
    }
    return lines;
}

// The extension's decisions for the same script, event by event as the browser reports
// them: onBeforeNavigate, the navigation's request, onCommitted, onCompleted. With
// `chromium`, sub-resources are decided as Chromium decides them: by the banner rules the
// extension installs for the page hosts of that moment (a kind of request Chromium does not
// have is left to the other way).
function extensionDecisions(settings, lines, chromium = false) {
    const decider = new Decider();
    decider.settings = settings;
    decider.active = filterActive(settings, 12, 0);  // the filter's clock reads 12:00
    const out = [];
    for (const line of lines) {
        const [kind, first, url] = line.split('\t');
        if (kind === 'N') {
            decider.beforeNavigate(first, url);
            const { allowed } = decider.navigation(first, url);
            if (allowed) {
                decider.committed(first, url);
                decider.completed(first, url);
            }
            out.push(allowed ? '1' : '0');
        } else if (kind === 'R') {
            let allowed;
            if (chromium && ['image', 'sub_frame', 'object', 'media', 'script', 'stylesheet',
                'xmlhttprequest', 'font', 'ping', 'other', 'websocket'].includes(first)) {
                const { blocking, hosts } =
                    bannerRulesWanted(decider.settings, decider.active, decider.pages.hosts());
                const rules = [...hosts].map((host, i) => allowRule(200 + i, host));
                if (blocking) rules.push(blockRule());
                allowed = rulesAllow(rules, first, url);
            } else {
                allowed = decider.request(first, url);
            }
            out.push(allowed ? '1' : '0');
        } else if (kind === 'C') {
            decider.closed(first);
        }
    }
    return out;
}

function longHost(line) {
    const [kind, , url] = line.split('\t');
    if (kind !== 'R') return false;
    try {
        return new URL(url).hostname.length >= 260;
    } catch {
        return false;
    }
}

function documentWith(defaultText, { allowed = [], banned = [], edits = {} }) {
    let text = defaultText;
    for (const [element, value] of Object.entries(edits)) {
        // The first element of that name: general's come before the schedules'.
        text = text.replace(new RegExp(`<${element}>[^<]*</${element}>`),
            `<${element}>${value}</${element}>`);
    }
    const list = (tag, items) => (items.length
        ? `<${tag}>${items.map((n) => `<${n}/>`).join('')}</${tag}>` : `<${tag}/>`);
    return text.replace(/<Allowed\/>/, list('Allowed', allowed))
        .replace(/<Banned\/>/, list('Banned', banned));
}

async function main() {
    const o = options(process.argv.slice(2));
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'palisar-differential-'));
    const env = { ...process.env };
    for (const [variable, folder] of [['HOME', 'home'], ['XDG_CONFIG_HOME', 'config'],
        ['XDG_DATA_HOME', 'data'], ['XDG_CACHE_HOME', 'cache'], ['XDG_RUNTIME_DIR', 'runtime']]) {
        env[variable] = path.join(scratch, folder);
        fs.mkdirSync(env[variable], { mode: 0o700 });
    }
    let failed = false;
    try {
        const r = randomness(o.seed);
        const names = listedNames(r, o.hosts);
        const defaultText = execFileSync(o['settings-tool'], ['default'], { env }).toString();
        const small = names.slice(0, 1000);
        const runs = [
            { label: 'banned sites refused', banned: names, requests: o.hosts },
            { label: 'only allowed sites', allowed: names, banned: small, edits: { mode: 1 },
              requests: o.hosts },
            { label: 'banned sites allowed', banned: small, edits: { disbanned: 0 },
              requests: 10000 },
            { label: 'another mode', allowed: small, banned: small, edits: { mode: 2 },
              requests: 10000 },
            { label: 'banners allowed', banned: small, edits: { banners: 0 }, requests: 10000 },
        ];
        for (const run of runs) {
            const document = path.join(scratch, 'Palisar.xml');
            fs.writeFileSync(document, documentWith(defaultText, run));
            execFileSync(o['settings-tool'], ['locate', document], { env });
            const lines = script(r, names, run.requests);
            const scriptFile = path.join(scratch, 'script.tsv');
            fs.writeFileSync(scriptFile, `${lines.join('\n')}\n`);

            const settings = await settingsFromHost(o['native-host'], env);
            if (!settings.loaded)
                throw new Error(`${run.label}: the host did not load: ${settings.error}`);
            const ours = extensionDecisions(settings, lines);
            const chromium = extensionDecisions(settings, lines, true);
            const theirs = execFileSync(o['decisions-tool'], [document, scriptFile],
                { env, maxBuffer: 1 << 28 }).toString().trim().split('\n');
            if (theirs.length !== ours.length) {
                throw new Error(`${run.label}: ${theirs.length} decisions from the filter, ` +
                    `${ours.length} from the extension`);
            }
            const decisionLines = lines.filter((l) => !l.startsWith('C\t'));
            const differences = [];
            let tooLong = 0;
            for (let i = 0; i < ours.length; i++) {
                if (ours[i] !== theirs[i]) {
                    differences.push(`  ${decisionLines[i]}: filter ${theirs[i]}, extension ${ours[i]}`);
                }
                // The one difference Chromium's rules have, and say they have: a host of 260
                // or more characters (longer than any name DNS can resolve) has no rule.
                if (longHost(decisionLines[i])) {
                    if (chromium[i] !== theirs[i]) tooLong++;
                } else if (chromium[i] !== theirs[i]) {
                    differences.push(`  ${decisionLines[i]}: filter ${theirs[i]}, ` +
                        `Chromium's banner rules ${chromium[i]}`);
                }
            }
            const refused = theirs.filter((d) => d === '0').length;
            console.log(`${run.label}: ${ours.length} decisions (${refused} refused), ` +
                `${differences.length} differences` +
                (tooLong ? ` (and ${tooLong} of Chromium's rules for hosts of 260 characters or more)` : ''));
            if (differences.length) {
                failed = true;
                console.log(differences.slice(0, 20).join('\n'));
            }
            if (run.requests === o.hosts && refused < run.requests / 50) {
                failed = true;
                console.log('  too few refusals for the comparison to mean anything');
            }
        }
    } finally {
        if (o.keep) console.log(`kept ${scratch}`);
        else fs.rmSync(scratch, { recursive: true, force: true });
    }
    process.exit(failed ? 1 : 0);
}

main().catch((error) => {
    console.error(`differential: ${error.message}`);
    process.exit(1);
});
