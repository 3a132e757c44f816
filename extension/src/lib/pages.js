// The hosts of every window's pages, as the filter keeps them per browser window: the host
// of the page a window is opening (set when its top-level navigation is allowed, absent
// when refused or not http(s)) and of the page it shows (set when the page is committed
// and again when it completes). A sub-resource may go to the site of any of them.

import { isSameSite } from './rules.js';

export class PageHosts {
    constructor() {
        this.windows = new Map();  // window (tab) id -> { pending, current }
        this.distinct = null;      // the distinct hosts, rebuilt after a change
    }

    entry(id) {
        let entry = this.windows.get(id);
        if (!entry) {
            entry = { pending: null, current: null };
            this.windows.set(id, entry);
        }
        return entry;
    }

    setPending(id, host) {
        const entry = this.entry(id);
        if (entry.pending !== host) {
            entry.pending = host;
            this.distinct = null;
        }
    }

    setCurrent(id, host) {
        const entry = this.entry(id);
        if (entry.current !== host) {
            entry.current = host;
            this.distinct = null;
        }
    }

    remove(id) {
        if (this.windows.delete(id)) this.distinct = null;
    }

    pending(id) {
        return this.windows.get(id)?.pending ?? null;
    }

    current(id) {
        return this.windows.get(id)?.current ?? null;
    }

    hosts() {
        if (!this.distinct) {
            const all = new Set();
            for (const { pending, current } of this.windows.values()) {
                if (pending !== null) all.add(pending);
                if (current !== null) all.add(current);
            }
            this.distinct = all;
        }
        return this.distinct;
    }

    anySameSite(host) {
        const hosts = this.hosts();
        if (hosts.has(host)) return true;
        for (const page of hosts) if (isSameSite(page, host)) return true;
        return false;
    }
}
