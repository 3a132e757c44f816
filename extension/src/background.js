// The Palisar extension's background: it decides every request as palisar-browser's filter
// does, from the settings palisar-native-host sends (lib/protocol.js), and plays the
// filter's start-up gate, schedules and reload.
//
// Where the browser gives blocking webRequest (Firefox always; Chromium when the extension
// is installed by policy), one listener decides navigations (lib/rules.js); in Firefox it
// decides sub-resources too, in Chromium session rules that follow the page hosts do
// (lib/bannerrules.js), which spares every image a round trip to the service worker.
// Elsewhere navigations are decided by declarativeNetRequest rules (lib/dnr.js) and
// sub-resources pass: the popup says so.
//
// The gate, once per browser start (the state lives in storage.session, which a restart of
// the background keeps and a browser start clears):
// - no settings (the document is missing or invalid): a notice "Config file for Palisar is
//   invalid or not found" (title "Errro"), then every window closes;
// - a start-up password: every window shows the lock page until the right one is typed;
//   three tries, then every window closes. As the filter does after its dialog, the
//   browser then runs without the schedule timer and without reloads;
// - the browser's schedule says no: every window closes at once, without a word;
// - else the 30-second schedule timer runs ("Internet Explorer is stopped", then every
//   window closes, once the browser's hours are over) and every save reloads the settings.
// While a notice or the lock page is up, no web request goes out (the filter's modal box
// holds the whole browser likewise).

import { CONFIG } from './config.js';
import {
    BLOCK_RULE, FIRST_ALLOW_RULE, allowRule, bannerRulesWanted, blockRule,
} from './lib/bannerrules.js';
import * as clock from './lib/clock.js';
import { navigationRules } from './lib/dnr.js';
import { Decider } from './lib/decider.js';
import { NativeChannel } from './lib/native.js';
import {
    NO_SETTINGS, browserAllowedNow, filterActive, isPopupBlockingOn, requestHost,
} from './lib/rules.js';

const api = globalThis.browser ?? globalThis.chrome;

const SCHEDULE_PERIOD_MS = 30000;
const ALARM = 'palisar-schedule';
const POPUP_GUARD = 'palisar-popup-guard';
const LOCK_RULE = 1;  // the session rule that holds requests while a page of the gate is up
// Requests that arrive before the first settings wait for them this long at most.
const FIRST_SETTINGS_WAIT_MS = 10000;

// The settings and whether the filter is active live in the decider.
const decider = new Decider();
const state = {
    get settings() {
        return decider.settings;
    },
    set settings(settings) {
        decider.settings = settings;
    },
    get active() {
        return decider.active;
    },
    set active(active) {
        decider.active = active;
    },
    loading: false,
    haveSettings: false,
    blocking: CONFIG.browser === 'firefox',  // Chromium: known once getSelf answers
    blockingKnown: CONFIG.browser === 'firefox',
    gate: null,  // { phase, password, attempts }, from storage.session
    schedulePeriodMs: SCHEDULE_PERIOD_MS,
    lastTick: 0,
    tickTimer: null,
    popupGuard: null,  // whether the pop-up guard is registered
    loadingTabs: new Map(),  // tab id -> { loading, web } of its top-level page
    closingTabs: new Set(),  // pop-ups the backstop is closing
    received: 0,  // generations of settings received
};

let firstSettings;
const firstSettingsArrived = new Promise((resolve) => {
    firstSettings = resolve;
});
let gateReady;
const gateRead = new Promise((resolve) => {
    gateReady = resolve;
});

function pageUrl(path) {
    return api.runtime.getURL(path);
}

function blockPageUrl(url, reason) {
    return `${pageUrl('pages/blocked.html')}?reason=${reason}&url=${encodeURIComponent(url)}`;
}

function lockPageUrl(returnTo) {
    return `${pageUrl('pages/lock.html')}?return=${encodeURIComponent(returnTo)}`;
}

function noticePageUrl(kind, detail) {
    return `${pageUrl('pages/notice.html')}?kind=${kind}&detail=${encodeURIComponent(detail)}`;
}

function isWebUrl(url) {
    return typeof url === 'string' && /^https?:/i.test(url);
}

function timeOfDay() {
    const now = clock.now();
    return [now.getHours(), now.getMinutes()];
}

// --- the gate's state -----------------------------------------------------------------

async function readGate() {
    try {
        const stored = await api.storage.session.get('gate');
        state.gate = stored.gate ?? null;
    } catch {
        state.gate = null;
    }
    gateReady();
}

async function writeGate(gate) {
    state.gate = gate;
    try {
        await api.storage.session.set({ gate });
    } catch {
        // Kept in memory only; a restart of the background then runs the gate again.
    }
}

function phase() {
    return state.gate?.phase ?? 'starting';
}

// Web requests are held while the gate shows a page of its own (or has not decided yet).
function holding() {
    const p = phase();
    return p === 'locked' || p === 'notice' || p === 'closing';
}

// --- applying settings ----------------------------------------------------------------

function applySettings(settings) {
    state.appliedAt = Date.now();
    state.settings = settings;
    state.loading = false;
    const [hour, minute] = timeOfDay();
    state.active = filterActive(settings, hour, minute);
    refreshRules();
}

function clearSettings() {
    // As the filter at the start of a load: nothing restricted until it has finished.
    state.settings = NO_SETTINGS;
    state.active = false;
    state.loading = true;
    refreshRules();
}

function refreshRules() {
    refreshPopupGuard();
    if (state.blockingKnown && !state.blocking) refreshNavigationRules();
    syncBannerRules();
}

// Chromium's banner rules, kept in step with the settings and the page hosts. Updates go
// one after another; the promise is done once the rules say what the state says now.
const bannerRules = { hosts: new Map(), blocking: false, free: [], next: FIRST_ALLOW_RULE };
let bannerUpdate = Promise.resolve();
function usesBannerRules() {
    return CONFIG.browser === 'chromium' && state.blockingKnown && state.blocking;
}
function bannerRulesBehind() {
    if (!usesBannerRules()) return false;
    const { blocking, hosts } = bannerRulesWanted(state.settings, state.active, decider.pages.hosts());
    if (blocking !== bannerRules.blocking || hosts.size !== bannerRules.hosts.size) return true;
    for (const host of hosts) if (!bannerRules.hosts.has(host)) return true;
    return false;
}
function syncBannerRules() {
    bannerUpdate = bannerUpdate.then(async () => {
        if (!bannerRulesBehind()) return;
        const { blocking, hosts } = bannerRulesWanted(state.settings, state.active, decider.pages.hosts());
        const removeRuleIds = [];
        const addRules = [];
        for (const [host, id] of bannerRules.hosts) {
            if (hosts.has(host)) continue;
            removeRuleIds.push(id);
            bannerRules.hosts.delete(host);
            bannerRules.free.push(id);
        }
        for (const host of hosts) {
            if (bannerRules.hosts.has(host)) continue;
            const id = bannerRules.free.pop() ?? bannerRules.next++;
            bannerRules.hosts.set(host, id);
            addRules.push(allowRule(id, host));
        }
        if (blocking !== bannerRules.blocking) {
            removeRuleIds.push(BLOCK_RULE);
            if (blocking) addRules.push(blockRule());
            bannerRules.blocking = blocking;
        }
        try {
            await api.declarativeNetRequest.updateSessionRules({ removeRuleIds, addRules });
        } catch (error) {
            console.error('palisar: banner rules:', error);
        }
    }).catch((error) => console.error('palisar: banner rules:', error));
    return bannerUpdate;
}

async function refreshPopupGuard() {
    const wanted = isPopupBlockingOn(state.settings, state.active);
    if (state.popupGuard === wanted) return;
    state.popupGuard = wanted;
    try {
        const registered = await api.scripting.getRegisteredContentScripts({ ids: [POPUP_GUARD] });
        if (wanted && registered.length === 0) {
            await api.scripting.registerContentScripts([{
                id: POPUP_GUARD,
                js: ['content/popup-guard.js'],
                matches: ['http://*/*', 'https://*/*'],
                allFrames: true,
                runAt: 'document_start',
                world: 'MAIN',
                persistAcrossSessions: false,
            }]);
        } else if (!wanted && registered.length > 0) {
            await api.scripting.unregisterContentScripts({ ids: [POPUP_GUARD] });
        }
    } catch (error) {
        state.popupGuard = null;
        console.error('palisar: the pop-up guard:', error);
    }
}

let rulesUpdate = Promise.resolve();
function refreshNavigationRules() {
    const rules = navigationRules(state.settings, state.active,
        (reason) => `${pageUrl('pages/blocked.html')}?reason=${reason}`);
    rulesUpdate = rulesUpdate.then(async () => {
        try {
            const old = await api.declarativeNetRequest.getDynamicRules();
            await api.declarativeNetRequest.updateDynamicRules({
                removeRuleIds: old.map((rule) => rule.id),
                addRules: rules,
            });
        } catch (error) {
            console.error('palisar: navigation rules:', error);
        }
    });
}

// --- the gate -------------------------------------------------------------------------

async function allTabs() {
    try {
        return await api.tabs.query({});
    } catch {
        return [];
    }
}

async function closeEverything() {
    await writeGate({ ...state.gate, phase: 'closing' });
    await holdRequests(true);
    let windows = [];
    try {
        windows = await api.windows.getAll();
    } catch {
        // none to close
    }
    await Promise.all(windows.map((w) => api.windows.remove(w.id).catch(() => {})));
}

// A session rule that holds every web request while a page of the gate is up: needed
// where webRequest cannot block, and harmless where it can.
async function holdRequests(on) {
    try {
        await api.declarativeNetRequest.updateSessionRules({
            removeRuleIds: [LOCK_RULE],
            addRules: on ? [{
                id: LOCK_RULE,
                priority: 1,
                action: { type: 'block' },
                condition: { regexFilter: '^https?://', resourceTypes: [
                    'main_frame', 'sub_frame', 'stylesheet', 'script', 'image', 'font', 'object',
                    'xmlhttprequest', 'ping', 'media', 'websocket', 'other'] },
            }] : [],
        });
    } catch (error) {
        console.error('palisar: holding requests:', error);
    }
}

// Puts the gate's page (lock or notice) into every window, over every web page.
async function showGatePage(makeUrl) {
    await holdRequests(true);
    const tabs = await allTabs();
    const windows = new Map();
    for (const tab of tabs) {
        if (!windows.has(tab.windowId)) windows.set(tab.windowId, false);
        if (isWebUrl(tab.url) || isWebUrl(tab.pendingUrl)) {
            await api.tabs.update(tab.id, { url: makeUrl(tab.pendingUrl || tab.url) })
                .catch(() => {});
            windows.set(tab.windowId, true);
        } else if ((tab.url ?? '').startsWith(pageUrl('pages/'))) {
            windows.set(tab.windowId, true);
        }
    }
    for (const [windowId, has] of windows) {
        if (!has) await api.tabs.create({ windowId, url: makeUrl(''), active: true }).catch(() => {});
    }
    if (windows.size === 0) await api.windows.create({ url: makeUrl('') }).catch(() => {});
}

async function runGate(settings) {
    if (!settings.loaded) {
        await writeGate({ phase: 'notice', notice: 'config' });
        await showGatePage(() => noticePageUrl('config', settings.error));
        return;
    }
    if (settings.password) {
        await writeGate({ phase: 'locked', attempts: 1, password: true });
        await showGatePage((url) => lockPageUrl(url));
        return;
    }
    const [hour, minute] = timeOfDay();
    if (!browserAllowedNow(settings, state.active, hour, minute)) {
        await closeEverything();
        return;
    }
    await writeGate({ phase: 'open', password: false });
    startSchedule();
}

async function unlock() {
    await writeGate({ ...state.gate, phase: 'open' });
    await holdRequests(false);
    const lockPage = pageUrl('pages/lock.html');
    for (const tab of await allTabs()) {
        if (!(tab.url ?? '').startsWith(lockPage)) continue;
        const back = new URL(tab.url).searchParams.get('return') || '';
        if (back) {
            await api.tabs.update(tab.id, { url: back }).catch(() => {});
        } else {
            const others = (await allTabs()).filter((t) => t.windowId === tab.windowId);
            if (others.length > 1) await api.tabs.remove(tab.id).catch(() => {});
            else await api.tabs.update(tab.id, { url: 'about:blank' }).catch(() => {});
        }
    }
}

async function checkPassword(text) {
    await gateRead;
    if (phase() !== 'locked') return { result: phase() === 'open' ? 'open' : 'closed' };
    // The dialog's counter: 1 when it opens, one more for every OK.
    const attempts = (state.gate.attempts ?? 1) + 1;
    await writeGate({ ...state.gate, attempts });
    const ok = await channel.checkPassword(String(text ?? ''));
    if (ok === true && String(text ?? '') !== '') {
        await unlock();
        return { result: 'open' };
    }
    if (attempts > 3) {
        await closeEverything();
        return { result: 'closed' };
    }
    return { result: 'again' };
}

// --- the schedule timer ---------------------------------------------------------------

function startSchedule() {
    if (state.tickTimer !== null) return;
    state.tickTimer = setInterval(tick, state.schedulePeriodMs);
    api.alarms.create(ALARM, { periodInMinutes: 0.5 });
}

async function tick() {
    if (phase() !== 'open' || state.gate.password) return;
    // The interval and the alarm both call; one tick per period.
    const nowMs = Date.now();
    if (nowMs - state.lastTick < state.schedulePeriodMs * 0.9) return;
    state.lastTick = nowMs;
    const [hour, minute] = timeOfDay();
    if (!browserAllowedNow(state.settings, state.active, hour, minute)) {
        await writeGate({ ...state.gate, phase: 'notice', notice: 'stopped' });
        await showGatePage(() => noticePageUrl('stopped', ''));
    }
    const wasActive = state.active;
    state.active = filterActive(state.settings, hour, minute);
    if (wasActive !== state.active) refreshRules();
}

// --- the native host ------------------------------------------------------------------

async function settingsArrived(settings) {
    await gateRead;
    state.received++;
    const first = !state.haveSettings;
    state.haveSettings = true;
    if (first && state.gate === null) {
        applySettings(settings);
        firstSettings();
        await runGate(settings);
        return;
    }
    if (first) firstSettings();
    // After the password, as after the filter's dialog: no reloads for this browser run.
    if (state.gate?.password && !first) return;
    applySettings(settings);
    if (phase() === 'open' && !state.gate.password) startSchedule();
}

function loadingBegan() {
    if (state.gate?.password) return;
    if (state.haveSettings) clearSettings();
}

const channel = new NativeChannel(api, CONFIG.nativeHost, {
    onSettings: (settings) => settingsArrived(settings),
    onLoading: loadingBegan,
    onState: (connection) => {
        // Without a host there are no settings: nothing is restricted, and the gate cannot
        // run; requests waiting for the first settings go on.
        if (connection === 'unavailable' && !state.haveSettings) firstSettings();
    },
});

// --- deciding requests ----------------------------------------------------------------

function decide(details) {
    if (holding()) return { cancel: true };
    if (state.closingTabs.has(details.tabId)) return { cancel: true };
    if (details.type === 'main_frame') {
        // A top-level request outside any tab (a prefetch) opens no page.
        const { allowed, reason } =
            decider.navigation(details.tabId >= 0 ? details.tabId : null, details.url);
        if (!allowed) return { redirectUrl: blockPageUrl(details.url, reason) };
        // The page's own resources may go once the rule for its host is in.
        if (bannerRulesBehind()) return syncBannerRules().then(() => ({}));
        return {};
    }
    if (decider.request(details.type, details.url)) return {};
    // The element that asked goes from its page (a frame's element is in its parent).
    if (details.tabId >= 0) {
        const frameId = details.type === 'sub_frame' ? details.parentFrameId : details.frameId;
        api.tabs.sendMessage(details.tabId, { type: 'collapse', url: details.url }, { frameId })
            .catch(() => {});
    }
    return { cancel: true };
}

function onBeforeRequest(details) {
    if (!state.blocking) return undefined;
    if (state.haveSettings || state.gate !== null) return decide(details);
    // The first settings are not in yet: the request waits for them, as the browser's
    // first window waits for the filter's gate.
    return Promise.race([
        Promise.all([firstSettingsArrived, gateRead]),
        new Promise((resolve) => setTimeout(resolve, FIRST_SETTINGS_WAIT_MS)),
    ]).then(() => decide(details));
}

// Chromium's sub-resources are its banner rules' (above): only navigations come here.
api.webRequest.onBeforeRequest.addListener(onBeforeRequest, {
    urls: ['http://*/*', 'https://*/*'],
    ...(CONFIG.browser === 'chromium' ? { types: ['main_frame'] } : {}),
}, ['blocking']);

// The hosts of the pages, and whether each tab's page is loading (the pop-up rule).
api.webNavigation.onBeforeNavigate.addListener((d) => {
    if (d.frameId !== 0 || ownPage(d.url)) return;
    decider.beforeNavigate(d.tabId, d.url);
    state.loadingTabs.set(d.tabId, { loading: true, web: isWebUrl(d.url) });
    syncBannerRules();
});
// The extension's own pages (the block page) are not the window's pages: after a refused
// navigation the window's last web page still counts, as in the filter.
function ownPage(url) {
    return typeof url === 'string' && url.startsWith(pageUrl(''));
}

api.webNavigation.onCommitted.addListener((d) => {
    if (d.frameId !== 0 || ownPage(d.url)) return;
    decider.committed(d.tabId, d.url);
    state.loadingTabs.set(d.tabId, { loading: true, web: isWebUrl(d.url) });
    syncBannerRules();
});
api.webNavigation.onCompleted.addListener((d) => {
    if (d.frameId !== 0 || ownPage(d.url)) return;
    decider.completed(d.tabId, d.url);
    state.loadingTabs.set(d.tabId, { loading: false, web: isWebUrl(d.url) });
    syncBannerRules();
});
api.webNavigation.onErrorOccurred.addListener((d) => {
    if (d.frameId !== 0) return;
    const tab = state.loadingTabs.get(d.tabId);
    if (tab) tab.loading = false;
});

// The pop-up backstop: a window that a loading page opened in a way the page's guard does
// not see (a link with a target, a form, a frame's own window.open) is closed at once.
api.webNavigation.onCreatedNavigationTarget.addListener((d) => {
    const source = state.loadingTabs.get(d.sourceTabId);
    if (!source || !source.web || !source.loading) return;
    if (!isPopupBlockingOn(state.settings, state.active)) return;
    state.closingTabs.add(d.tabId);
    api.tabs.remove(d.tabId).catch(() => {}).finally(() => {
        setTimeout(() => state.closingTabs.delete(d.tabId), 5000);
    });
});

api.tabs.onRemoved.addListener((tabId) => {
    decider.closed(tabId);
    syncBannerRules();
    state.loadingTabs.delete(tabId);
    // The user closed the password's page: as the dialog's close box, the browser ends.
    if (phase() === 'locked' && lockTabs.has(tabId)) closeEverything();
    lockTabs.delete(tabId);
});
api.tabs.onReplaced?.addListener((added, removed) => {
    decider.closed(removed);
    state.loadingTabs.delete(removed);
});

// Lock pages that are up, so that closing one can be told from another tab closing.
const lockTabs = new Set();

api.alarms.onAlarm.addListener((alarm) => {
    if (alarm.name === ALARM) tick();
});

// --- the extension's own pages --------------------------------------------------------

function status() {
    return {
        connection: channel.state,
        connectionError: channel.error,
        haveSettings: state.haveSettings,
        loaded: state.settings.loaded,
        error: state.settings.error,
        loading: state.loading,
        mode: state.settings.mode,
        active: state.active,
        blocking: state.blocking,
        allowed: state.settings.allowed.size,
        banned: state.settings.banned.size,
        listBytes: state.settings.allowed.byteLength + state.settings.banned.byteLength,
        bannerRules: bannerRules.blocking ? bannerRules.hosts.size : -1,
        phase: phase(),
        password: state.gate?.password === true,
    };
}

async function pageMessage(message, sender) {
    switch (message?.type) {
        case 'status':
            await gateRead;
            return status();
        case 'password':
            if (sender.tab) lockTabs.add(sender.tab.id);
            return checkPassword(message.text);
        case 'lock-shown':
            if (sender.tab) lockTabs.add(sender.tab.id);
            return { phase: phase() };
        case 'password-cancel':
            if (phase() === 'locked') await closeEverything();
            return {};
        case 'notice-ok':
            if (phase() === 'notice') await closeEverything();
            return {};
        case 'test':
            if (CONFIG.testing) return testCommand(message);
            return undefined;
        default:
            return undefined;
    }
}

api.runtime.onMessage.addListener((message, sender, reply) => {
    if (sender.id !== api.runtime.id) return false;
    pageMessage(message, sender).then(reply, () => reply(undefined));
    return true;
});

// --- the test build's seams -----------------------------------------------------------

async function testCommand(message) {
    switch (message.command) {
        case 'status': {
            const timing = channel.timing ? {
                loadingToFirstChunk: channel.timing.first - (channel.loadingAt ?? channel.timing.first),
                firstToLastChunk: channel.timing.last - channel.timing.first,
                taking: channel.timing.taking,
                chunks: channel.timing.chunks,
                loadingAt: channel.loadingAtDate,
                firstAt: channel.timing.firstAt,
                lastAt: channel.timing.lastAt,
                appliedAt: state.appliedAt,
            } : null;
            return { ...status(), clockOffset: clock.offset(), received: state.received, timing };
        }
        case 'tick':
            state.lastTick = 0;
            await tick();
            return status();
        default:
            return { error: 'unknown test command' };
    }
}

async function testConfiguration() {
    if (!CONFIG.testing) return;
    try {
        const response = await fetch(pageUrl('test-config.json'));
        if (!response.ok) return;
        const config = await response.json();
        const stored = await api.storage.session.get('clockOffset');
        if (typeof stored.clockOffset === 'number') {
            clock.setOffset(stored.clockOffset);
        } else if (config.clock) {
            clock.setTimeOfDay(config.clock.hour, config.clock.minute, config.clock.second ?? 0);
            await api.storage.session.set({ clockOffset: clock.offset() });
        }
        if (config.schedulePeriodMs) state.schedulePeriodMs = config.schedulePeriodMs;
    } catch {
        // no test configuration
    }
}

// --- start ----------------------------------------------------------------------------

async function start() {
    await testConfiguration();
    await readGate();
    if (!state.blockingKnown) {
        try {
            const self = await api.management.getSelf();
            state.blocking = self.installType === 'admin';
        } catch {
            state.blocking = false;
        }
        state.blockingKnown = true;
        if (!state.blocking) refreshNavigationRules();
    }
    // Rules of an earlier run of the background (the state they follow is gone).
    if (usesBannerRules()) {
        try {
            const old = await api.declarativeNetRequest.getSessionRules();
            await api.declarativeNetRequest.updateSessionRules({
                removeRuleIds: old.map((rule) => rule.id).filter((id) => id >= BLOCK_RULE),
            });
        } catch {
            // none to take away
        }
    }
    // What the tabs show already (a restart of the background forgets it).
    for (const tab of await allTabs()) {
        if (requestHost(tab.url ?? '') !== null) {
            decider.navigation(tab.id, tab.url);
            decider.completed(tab.id, tab.url);
        }
        state.loadingTabs.set(tab.id, { loading: tab.status === 'loading', web: isWebUrl(tab.url) });
    }
    if (phase() === 'open' && !state.gate.password) startSchedule();
    channel.connect();
}

start();
