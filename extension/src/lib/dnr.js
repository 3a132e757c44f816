// Navigations without blocking webRequest (a Chromium that did not install the extension
// by policy): dynamic declarativeNetRequest rules. A rule's requestDomains also matches
// every subdomain of a listed host, and the filter matches exact names only, so the hosts
// are grouped by their number of labels and each group's rule also demands, by a regular
// expression over the URL, exactly that many labels: a URL of k labels under a listed host
// of k labels can only be that host. One rule per label count stays far below the limits
// (30,000 dynamic rules, 1,000 with a regular expression); one rule takes a million hosts.

import { ONLY_ALLOWED_SITES, refusalReason } from './rules.js';

// The rules' ids: 1 for the "everything else" rule of the allowed-sites mode, 1000 + k for
// the group of k labels.
const FALLBACK_RULE = 1;
const GROUP_RULE_BASE = 1000;
const HOST_CHARS = '[^./:@?#\\\\\\[\\]]+';

// The URL of a host with exactly `labels` labels, with optional user info and port.
export function labelPattern(labels) {
    let host = HOST_CHARS;
    for (let i = 1; i < labels; i++) host += '\\.' + HOST_CHARS;
    return `^https?://(?:[^/?#@]*@)?${host}(?::[0-9]*)?(?:[/?#]|$)`;
}

function groups(set) {
    const byLabels = new Map();
    for (const host of set.names()) {
        const labels = host.split('.').length;
        if (!byLabels.has(labels)) byLabels.set(labels, []);
        byLabels.get(labels).push(host);
    }
    return byLabels;
}

// The rules that decide navigations as the filter does while it is active; none when
// nothing is restricted. `blockPage(reason)` is the extension page a refusal shows.
export function navigationRules(settings, active, blockPage) {
    if (!active || !settings.loaded) return [];
    const allowedMode = settings.mode === ONLY_ALLOWED_SITES;
    if (!allowedMode && !settings.disbanned) return [];
    const reason = refusalReason(settings);
    const refuse = {
        type: 'redirect',
        redirect: { regexSubstitution: `${blockPage(reason)}&url=\\0` },
    };
    const rules = [];
    if (allowedMode) {
        rules.push({
            id: FALLBACK_RULE,
            priority: 1,
            action: refuse,
            condition: { regexFilter: '^https?://.*', resourceTypes: ['main_frame'] },
        });
    }
    for (const [labels, hosts] of groups(allowedMode ? settings.allowed : settings.banned)) {
        rules.push({
            id: GROUP_RULE_BASE + labels,
            priority: 2,
            action: allowedMode ? { type: 'allow' } : refuse,
            condition: {
                regexFilter: labelPattern(labels),
                requestDomains: hosts,
                resourceTypes: ['main_frame'],
            },
        });
    }
    return rules;
}
