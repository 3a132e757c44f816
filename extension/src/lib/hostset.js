// A set of ASCII host names, held as palisar-native-host sends them: each name's text
// reversed ("net.example.ads"), newline-ended, in one buffer, with an open-addressing table
// of where each name starts. For a million hosts that is about 1.3 times the size of their
// text, where a Set of strings costs three or four times as much, and a chunk of names goes
// in without a string per name. Names are looked up by JavaScript strings (a URL's
// hostname), read from their end.
//
// The lines a builder takes are the payload's (nativehost/HostSettings.h): a character
// '0' + k, k the length of the prefix the reversed name shares with the one before, then
// the rest of the reversed name.
//
// `slots` is a power-of-two table, each slot 0 (empty) or 1 + the offset of a name in
// `bytes`; the table is at most half full, so a probe ends after a couple of slots. The hash
// is 32-bit FNV-1a over the reversed name's bytes.

const FNV_OFFSET = 0x811c9dc5;
const FNV_PRIME = 0x01000193;
const NEWLINE = 0x0a;
const SHARED_DIGIT = 0x30;  // '0'

// Longer names cannot be the host of any request: a URL whose host has 260 or more
// characters does not parse for the filter, and is never looked up.
export const MAX_HOST_LENGTH = 259;

// The hash of a host's reversed text, read from the string's end.
function hashReversed(text) {
    let hash = FNV_OFFSET;
    for (let i = text.length - 1; i >= 0; i--)
        hash = Math.imul(hash ^ (text.charCodeAt(i) & 0xff), FNV_PRIME);
    return hash >>> 0;
}

function tableSize(count) {
    let size = 16;
    while (size < count * 2) size *= 2;
    return size;
}

export class HostSet {
    constructor(bytes = new Uint8Array(0), slots = new Uint32Array(16), size = 0) {
        this.bytes = bytes;
        this.slots = slots;
        this.size = size;
    }

    // Whether the set holds the host (ASCII, compared byte for byte).
    has(host) {
        const length = host.length;
        if (length === 0 || length > MAX_HOST_LENGTH || this.size === 0) return false;
        const slots = this.slots;
        const bytes = this.bytes;
        const mask = slots.length - 1;
        for (let at = hashReversed(host) & mask; ; at = (at + 1) & mask) {
            const slot = slots[at];
            if (slot === 0) return false;
            const start = slot - 1;
            if (bytes[start + length] !== NEWLINE) continue;
            let i = 0;
            while (i < length && bytes[start + i] === host.charCodeAt(length - 1 - i)) i++;
            if (i === length) return true;
        }
    }

    // Every name, forwards (for the rules used without blocking webRequest).
    *names() {
        let start = 0;
        for (let i = 0; i < this.bytes.length; i++) {
            if (this.bytes[i] !== NEWLINE) continue;
            let name = '';
            for (let j = i - 1; j >= start; j--) name += String.fromCharCode(this.bytes[j]);
            if (name) yield name;
            start = i + 1;
        }
    }

    // Bytes the set holds (its buffer and its table).
    get byteLength() {
        return this.bytes.byteLength + this.slots.byteLength;
    }
}

// Builds a set from the payload's lines; `count` and `textBytes` (the names' total length
// without their line ends) size it exactly, and a builder holds no more than it was told.
export class HostSetBuilder {
    constructor(count, textBytes) {
        // Room for one more name than told: the place where a name that is left out is read.
        this.bytes = new Uint8Array(textBytes + count + MAX_HOST_LENGTH + 1);
        this.slots = new Uint32Array(tableSize(count));
        this.used = 0;
        this.size = 0;
        this.room = count;  // names that may still come
        this.limit = textBytes + count;
        // Where the last name read sits in `bytes`, kept or not: the next line's prefix.
        this.previous = 0;
        this.previousLength = 0;
    }

    // Adds the names of `text`, whole lines each ending with "\n". A name that is too long,
    // not ASCII or beyond the announced size is left out, and one given twice is held once.
    // Each name is read where it would be kept: its shared prefix copied from the name
    // before, its rest from the text, hashed on the way (one pass, no object per name).
    addLines(text) {
        const scratch = new TextEncoder().encode(text);
        if (scratch.length !== text.length) return;  // not ASCII: not the host's payload
        const bytes = this.bytes;
        const slots = this.slots;
        const mask = slots.length - 1;
        const limit = this.limit;
        let used = this.used;
        let previous = this.previous;
        let previousLength = this.previousLength;
        let room = this.room;
        let size = this.size;
        let at = 0;
        const end = scratch.length;
        while (at < end) {
            const stop = scratch.indexOf(NEWLINE, at);
            if (stop < 0) break;  // no line end: not a whole line
            let shared = scratch[at] - SHARED_DIGIT;
            if (shared < 0 || shared > previousLength) shared = 0;
            const length = shared + (stop - at - 1);
            at = stop + 1;
            if (length === 0 || length > MAX_HOST_LENGTH) {
                previousLength = 0;
                continue;
            }
            const start = used;
            let hash = FNV_OFFSET;
            let i = 0;
            for (; i < shared; i++) {
                const c = bytes[previous + i];
                bytes[start + i] = c;
                hash = Math.imul(hash ^ c, FNV_PRIME);
            }
            let j = stop - (length - shared);
            for (; i < length; i++) {
                const c = scratch[j++];
                bytes[start + i] = c;
                hash = Math.imul(hash ^ c, FNV_PRIME);
            }
            bytes[start + length] = NEWLINE;
            previous = start;
            previousLength = length;
            if (room === 0 || start + length + 1 > limit) continue;
            // Into the table, unless it holds the name already.
            let slot = (hash >>> 0) & mask;
            let fresh = true;
            for (; slots[slot] !== 0; slot = (slot + 1) & mask) {
                const other = slots[slot] - 1;
                if (bytes[other + length] !== NEWLINE) continue;
                let k = 0;
                while (k < length && bytes[other + k] === bytes[start + k]) k++;
                if (k === length) {
                    fresh = false;
                    break;
                }
            }
            if (!fresh) continue;
            slots[slot] = start + 1;
            size++;
            room--;
            used += length + 1;
        }
        this.used = used;
        this.previous = previous;
        this.previousLength = previousLength;
        this.room = room;
        this.size = size;
    }

    build() {
        // A buffer told far more than it got gives the rest back; a little more (the place
        // for a name left out) stays, rather than the whole being copied.
        const spare = this.bytes.length - this.used;
        const bytes = spare > MAX_HOST_LENGTH + 1 + (this.bytes.length >> 6)
            ? this.bytes.slice(0, this.used) : this.bytes.subarray(0, this.used);
        const set = new HostSet(bytes, this.slots, this.size);
        this.bytes = null;  // a builder builds once
        this.slots = null;
        return set;
    }
}

// The payload's lines for a list of hosts, as palisar-native-host writes them (for tests).
export function encodeHosts(hosts) {
    const reversed = [...new Set(hosts.map((h) => [...h].reverse().join('')))].sort();
    let previous = '';
    return reversed.map((name) => {
        let shared = 0;
        while (shared < Math.min(previous.length, name.length, 77) && previous[shared] === name[shared])
            shared++;
        previous = name;
        return `${String.fromCharCode(SHARED_DIGIT + shared)}${name.slice(shared)}\n`;
    }).join('');
}
