// Banners refused by declarativeNetRequest rules, for Chromium: a blocking webRequest
// listener costs every request a round trip to the extension's service worker (a page of
// 1,000 images loads a third slower), while these rules are decided in the browser. They
// say exactly what isRequestAllowed says:
//
//   block  (priority 1)  every http(s) request of the kinds a page embeds for showing
//                        (images, frames, objects, media), while banner blocking is on;
//   allow  (priority 2)  one rule per page host S some window shows or is opening: the
//                        requests whose host is S, or with S longer than four characters
//                        and not beginning with 'w', one label beginning with 'w' and then
//                        S (www.S), or with S beginning with 'w', S without its first label
//                        when that is longer than four characters and does not begin with
//                        'w' (the W cases of the same-site rule, rules.js).
//
// The background keeps the allow rules in step with the page hosts; a navigation's request
// waits until the rule for its host is in (its listener answers once the update is done).
// A host of 260 or more characters (which the filter's parser refuses, so it passes) has
// no rule of its own here: it is refused. At most MAX_PAGE_HOSTS distinct page hosts get a
// rule (the browsers allow 1,000 rules with a regular expression); past them the block rule
// is taken away, so that nothing is refused that the filter would let pass.

import { DIRECT_READ_TYPES, isBannerBlockingOn } from './rules.js';

export const BLOCK_RULE = 100;
export const FIRST_ALLOW_RULE = 200;
export const MAX_PAGE_HOSTS = 900;
// Chromium's names of the kinds a page embeds for showing.
export const BANNER_TYPES = ['image', 'sub_frame', 'object', 'media'].filter((t) => DIRECT_READ_TYPES.has(t));

const HOST_LABEL = '[^./:@?#\\\\\\[\\]]*';

function escape(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// A host as the URL writes it: an IPv6 address in its brackets.
function asWritten(host) {
    return host.includes(':') ? `\\[${escape(host)}\\]` : escape(host);
}

function characters(host) {
    let count = 0;
    for (let i = 0; i < host.length; i++) {
        const c = host.charCodeAt(i);
        if (c < 0x80 || c > 0xbf) count++;
    }
    return count;
}

// The regular expression of the URLs whose host is the same site as the page host.
export function sameSitePattern(pageHost) {
    const alternatives = [asWritten(pageHost)];
    if (characters(pageHost) > 4) {
        if (pageHost[0] !== 'w') {
            alternatives.push(`w${HOST_LABEL}\\.${asWritten(pageHost)}`);
        } else {
            const dot = pageHost.indexOf('.');
            const rest = dot >= 0 ? pageHost.slice(dot + 1) : '';
            if (characters(rest) > 4 && rest[0] !== 'w') alternatives.push(asWritten(rest));
        }
    }
    return `^https?://(?:[^/?#@]*@)?(?:${alternatives.join('|')})(?::[0-9]*)?(?:[/?#]|$)`;
}

// Whether the rules refuse anything now, and which page hosts have a rule.
export function bannerRulesWanted(settings, active, hosts) {
    const blocking = isBannerBlockingOn(settings, active) && hosts.size <= MAX_PAGE_HOSTS;
    return { blocking, hosts: blocking ? hosts : new Set() };
}

export function blockRule() {
    return {
        id: BLOCK_RULE,
        priority: 1,
        action: { type: 'block' },
        condition: { regexFilter: '^https?://', resourceTypes: BANNER_TYPES },
    };
}

export function allowRule(id, pageHost) {
    return {
        id,
        priority: 2,
        action: { type: 'allow' },
        condition: { regexFilter: sameSitePattern(pageHost), resourceTypes: BANNER_TYPES },
    };
}

// What a set of these rules decides for a request, as the browser applies them: the
// matching rule of the highest priority acts (for the differential test).
export function rulesAllow(rules, type, url) {
    let best = null;
    for (const rule of rules) {
        if (!rule.condition.resourceTypes.includes(type)) continue;
        if (!new RegExp(rule.condition.regexFilter, 'i').test(url)) continue;
        if (!best || rule.priority > best.priority) best = rule;
    }
    return !best || best.action.type === 'allow';
}
