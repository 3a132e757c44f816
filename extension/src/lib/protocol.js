// The extension's side of palisar-native-host's protocol (nativehost/HostSession.h): the
// settings arrive as one generation in chunks of whole lines, each acknowledged; the first
// line is a JSON header, then the Allowed hosts, then the Banned hosts (nativehost/
// HostSettings.h says how a host is written). A generation is
// built while the previous settings keep deciding, and replaces them once complete; a chunk
// of any other generation than the one being built starts that one or is dropped.

import { HostSetBuilder } from './hostset.js';
import { Settings } from './rules.js';

export class SettingsReceiver {
    constructor() {
        this.generation = -1;
        this.expected = 0;  // the next chunk of the generation being built
        this.header = null;
        this.allowed = null;
        this.banned = null;
        this.remainingAllowed = 0;
    }

    reset() {
        this.generation = -1;
        this.expected = 0;
        this.header = null;
        this.allowed = null;
        this.banned = null;
    }

    // Takes one settings message; returns { ack, settings } where ack is the message to send
    // back (or null for a chunk out of turn) and settings the finished generation (or null).
    take(message) {
        const { generation, chunk, chunks, data } = message;
        if (!Number.isInteger(generation) || !Number.isInteger(chunk) ||
            !Number.isInteger(chunks) || typeof data !== 'string' || chunk < 0 || chunk >= chunks)
            return { ack: null, settings: null };
        if (chunk === 0) {
            // A new generation, or the current one sent again from its start.
            this.generation = generation;
            this.expected = 0;
            this.header = null;
        } else if (generation !== this.generation || chunk !== this.expected) {
            return { ack: null, settings: null };
        }
        let body = data;
        if (chunk === 0) {
            const end = data.indexOf('\n');
            let header;
            try {
                header = JSON.parse(end < 0 ? data : data.slice(0, end));
            } catch {
                header = null;
            }
            if (!header || typeof header !== 'object' || header.format !== 2) {
                this.reset();
                return { ack: null, settings: null };
            }
            this.header = header;
            const allowedCount = header.allowed | 0;
            this.allowed = new HostSetBuilder(allowedCount, header.allowedBytes | 0);
            this.banned = new HostSetBuilder(header.banned | 0, header.bannedBytes | 0);
            this.remainingAllowed = allowedCount;
            body = end < 0 ? '' : data.slice(end + 1);
        }
        // The Allowed hosts come first: the chunk's first lines while some are still due.
        if (this.remainingAllowed > 0 && body) {
            let at = 0;
            let lines = 0;
            while (lines < this.remainingAllowed && at < body.length) {
                const end = body.indexOf('\n', at);
                at = end < 0 ? body.length : end + 1;
                lines++;
            }
            this.allowed.addLines(body.slice(0, at));
            this.remainingAllowed -= lines;
            body = body.slice(at);
        }
        if (body) this.banned.addLines(body);
        this.expected = chunk + 1;
        const ack = { type: 'ack', generation, chunk };
        if (this.expected < chunks) return { ack, settings: null };
        const settings = new Settings(this.header, this.allowed.build(), this.banned.build());
        this.reset();
        return { ack, settings };
    }
}
