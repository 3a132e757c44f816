// The filter's decisions, as libpalisar takes them, on what a browser hands an extension:
// canonical URLs whose http(s) hosts are ASCII and lower case. Nothing here touches a
// browser API, so the differential test runs these very functions against the filter.
//
// - A host is taken from a URL as the filter's URL parser takes it (requestHost): http and
//   https only, IPv6 literals without their brackets, %XX escapes decoded, and no host at
//   all (the URL does not parse) when the decoded host holds a NUL, '[', ']' or '@', or
//   has 260 or more characters. Hosts are compared in lower case where the filter
//   compares capitals: the same rule for ASCII.
// - Navigation (isHostAllowed): nothing is restricted while the filter is inactive or has
//   no settings; in the "only allowed sites" mode a host must be in Allowed; otherwise, with
//   banned sites refused, it must not be in Banned. Exact names only: no subdomains.
// - Sub-resources that a page embeds for showing (images, frames, objects, media) are
//   refused while banner blocking is on and the filter active, unless their host is the
//   site of a page some window shows or is opening (isSameSite, the "W rule").
// - The schedules: the filter is active unless its own schedule says otherwise
//   (filterActive); the browser may run unless its schedule says otherwise, and always
//   while the filter is inactive (browserAllowedNow).

import { HostSet } from './hostset.js';

export const VISUAL_MODE = 0;
export const ONLY_ALLOWED_SITES = 1;
export const ENABLE_ALWAYS = 0;
export const DISABLE_IN_INTERVAL = 1;
export const DISABLE_ALWAYS = 2;

// The request types the filter's browser marks as read directly (BINDF_DIRECT_READ):
// what a page embeds for showing. Scripts, style sheets, fonts, XHR and fetch, workers,
// pings and the top-level document are not. (imageset and object_subrequest are Firefox's.)
export const DIRECT_READ_TYPES = new Set([
    'image', 'imageset', 'sub_frame', 'object', 'object_subrequest', 'media',
]);

// The URL parser's host buffer holds 260 characters with the NUL.
const HOST_BUFFER = 260;

function hexValue(code) {
    if (code >= 0x30 && code <= 0x39) return code - 0x30;
    if (code >= 0x41 && code <= 0x46) return code - 0x37;
    if (code >= 0x61 && code <= 0x66) return code - 0x57;
    return -1;
}

// %XX decoded to single bytes (one char per byte), ASCII letters in lower case.
function decodeHost(host) {
    if (host.indexOf('%') < 0) return host;
    let out = '';
    for (let i = 0; i < host.length; i++) {
        const c = host.charCodeAt(i);
        if (c === 0x25 && i + 2 < host.length) {
            const high = hexValue(host.charCodeAt(i + 1));
            const low = hexValue(host.charCodeAt(i + 2));
            if (high >= 0 && low >= 0) {
                let byte = high * 16 + low;
                if (byte >= 0x41 && byte <= 0x5a) byte += 0x20;
                out += String.fromCharCode(byte);
                i += 2;
                continue;
            }
        }
        out += host[i];
    }
    return out;
}

// The characters of a host of decoded bytes, as the filter counts them (UTF-8 continuation
// bytes are not characters).
function characterCount(host) {
    let count = 0;
    for (let i = 0; i < host.length; i++) {
        const c = host.charCodeAt(i);
        if (c < 0x80 || c > 0xbf) count++;
    }
    return count;
}

// The host the filter takes from a URL the browser gives, in lower case; null when the
// filter would not take the URL as http(s) at all. `url` is a URL object or its text.
export function requestHost(url) {
    let parsed = url;
    if (typeof url === 'string') {
        try {
            parsed = new URL(url);
        } catch {
            return null;
        }
    }
    if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return null;
    let host = parsed.hostname;
    if (host.startsWith('[') && host.endsWith(']')) host = host.slice(1, -1);
    if (host.length === 0) return null;
    host = decodeHost(host);
    if (/[\0[\]@]/.test(host)) return null;
    if (host.length >= HOST_BUFFER) return null;
    return host;
}

// The settings as the extension holds them: the header of the payload and the two lists.
export class Settings {
    constructor(header = {}, allowed = new HostSet(), banned = new HostSet()) {
        this.loaded = header.loaded === true;
        this.error = typeof header.error === 'string' ? header.error : '';
        this.mode = header.mode | 0;
        this.banners = header.banners === true;
        this.popup = header.popup === true;
        this.disbanned = header.disbanned === true;
        this.ieMode = header.ieMode | 0;
        this.ieFrom = { hour: header.ieFromHour | 0, minute: header.ieFromMin | 0 };
        this.ieTo = { hour: header.ieToHour | 0, minute: header.ieToMin | 0 };
        this.selfMode = header.selfMode | 0;
        this.selfFrom = { hour: header.selfFromHour | 0, minute: header.selfFromMin | 0 };
        this.selfTo = { hour: header.selfToHour | 0, minute: header.selfToMin | 0 };
        this.password = header.password === true;
        this.allowed = allowed;
        this.banned = banned;
    }
}

// Settings that restrict nothing: none loaded, or a load under way or failed.
export const NO_SETTINGS = new Settings();

export function isHostAllowed(settings, active, host) {
    if (!active || !settings.loaded) return true;
    if (settings.mode === ONLY_ALLOWED_SITES) return settings.allowed.has(host);
    if (settings.disbanned) return !settings.banned.has(host);
    return true;
}

// Why a navigation is refused: 'banned' or 'not-allowed'.
export function refusalReason(settings) {
    return settings.mode === ONLY_ALLOWED_SITES ? 'not-allowed' : 'banned';
}

// Both hosts as requestHost gives them; the page host may be null (absent).
export function isSameSite(pageHost, host) {
    if (pageHost === null || pageHost === undefined || host === null) return false;
    if (pageHost === host) return true;
    if (characterCount(pageHost) <= 4 || characterCount(host) <= 4) return false;
    const hostW = host.charCodeAt(0) === 0x77;  // 'w'
    const pageW = pageHost.charCodeAt(0) === 0x77;
    if (hostW && !pageW) {
        const dot = host.indexOf('.');
        return dot >= 0 && host.slice(dot + 1) === pageHost;
    }
    if (pageW && !hostW) {
        const dot = pageHost.indexOf('.');
        return dot >= 0 && pageHost.slice(dot + 1) === host;
    }
    return false;
}

export function isBannerBlockingOn(settings, active) {
    return active && settings.loaded && settings.banners;
}

export function isPopupBlockingOn(settings, active) {
    return active && settings.loaded && settings.popup;
}

// Whether a sub-resource request may go: `host` from requestHost (null: not taken as
// http(s), handed on), `pages` the hosts of every window's pages (PageHosts).
export function isRequestAllowed(settings, active, type, host, pages) {
    if (host === null || !DIRECT_READ_TYPES.has(type)) return true;
    if (!isBannerBlockingOn(settings, active)) return true;
    return pages.anySameSite(host);
}

// Inclusive at both ends at minute resolution, crossing midnight when `to` is earlier than
// `from`; hours and minutes compare as unsigned 32-bit numbers, unchecked.
export function isInInterval(hour, minute, from, to) {
    const key = (h, m) => (h >>> 0) * 4294967296 + (m >>> 0);
    const now = key(hour, minute);
    const start = key(from.hour, from.minute);
    const end = key(to.hour, to.minute);
    if (end >= start) return start <= now && now <= end;
    return now <= end || now >= start;
}

export function filterActive(settings, hour, minute) {
    if (!settings.loaded || settings.selfMode === DISABLE_ALWAYS) return false;
    if (settings.selfMode === ENABLE_ALWAYS) return true;
    return !isInInterval(hour, minute, settings.selfFrom, settings.selfTo);
}

export function browserAllowedNow(settings, active, hour, minute) {
    if (!active || !settings.loaded) return true;
    if (settings.ieMode === ENABLE_ALWAYS) return true;
    if (settings.ieMode === DISABLE_ALWAYS) return false;
    return !isInInterval(hour, minute, settings.ieFrom, settings.ieTo);
}
