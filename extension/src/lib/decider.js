// The filter's decisions with the state they depend on: the settings, whether the filter is
// active, and the hosts of every window's pages. The background feeds it the browser's
// events; the differential test feeds it the same events as the real filter and compares.
//
//   beforeNavigate(window, url)  a top-level navigation begins: BeforeNavigate2 for any
//                                address the filter does not take as http(s)
//   navigation(window, url)      the request of a top-level http(s) navigation:
//                                BeforeNavigate2, { allowed, reason }
//   committed(window, url)       the new page is there (NavigateComplete2)
//   completed(window, url)       it has finished loading (DocumentComplete)
//   closed(window)               the window is gone
//   request(type, url)           whether a sub-resource request may go
//
// As the filter's window does, a window follows the events after a navigation only while
// the last top-level address it saw was http(s): a page of another scheme (a file, about:)
// leaves the host of the last web page in place.

import { PageHosts } from './pages.js';
import {
    NO_SETTINGS, isHostAllowed, isRequestAllowed, refusalReason, requestHost,
} from './rules.js';

export class Decider {
    constructor() {
        this.settings = NO_SETTINGS;
        this.active = false;
        this.pages = new PageHosts();
        this.web = new Map();  // window -> whether its last top-level address was http(s)
    }

    beforeNavigate(window, url) {
        if (requestHost(url) !== null) return;  // its request decides
        this.web.set(window, false);
        this.pages.setPending(window, null);
    }

    navigation(window, url) {
        const host = requestHost(url);
        if (window !== null) this.web.set(window, host !== null);
        if (host === null) {
            if (window !== null) this.pages.setPending(window, null);
            return { allowed: true };
        }
        const allowed = isHostAllowed(this.settings, this.active, host);
        if (window !== null) this.pages.setPending(window, allowed ? host : null);
        return allowed ? { allowed } : { allowed, reason: refusalReason(this.settings) };
    }

    committed(window, url) {
        this.recordPage(window, url);
    }

    completed(window, url) {
        this.recordPage(window, url);
    }

    recordPage(window, url) {
        if (this.web.get(window) !== true) return;
        const host = requestHost(url);
        this.web.set(window, host !== null);
        this.pages.setCurrent(window, host);
    }

    closed(window) {
        this.pages.remove(window);
        this.web.delete(window);
    }

    request(type, url) {
        return isRequestAllowed(this.settings, this.active, type, requestHost(url), this.pages);
    }
}
