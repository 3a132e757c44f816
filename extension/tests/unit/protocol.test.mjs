// The extension's reading of palisar-native-host's settings: whole generations only, in
// order; a chunk out of turn is dropped and a new generation starts over.
import assert from 'node:assert/strict';
import test from 'node:test';
import { encodeHosts } from '../../src/lib/hostset.js';
import { SettingsReceiver } from '../../src/lib/protocol.js';

const HEADER = {
    format: 2, loaded: true, error: '', mode: 0, banners: true, popup: true, disbanned: true,
    ieMode: 0, selfMode: 0, password: false, allowed: 1, allowedBytes: 9, banned: 2,
    bannedBytes: 28,
};

// The payload in chunks of whole lines, as the host cuts it: the first host allowed, the
// others banned.
function chunks(generation, hosts, perChunk) {
    const lines = `${encodeHosts(hosts.slice(0, 1))}${encodeHosts(hosts.slice(1))}`.split('\n');
    lines.pop();
    const all = [JSON.stringify(HEADER), ...lines];
    const out = [];
    for (let i = 0; i < all.length; i += perChunk) out.push(`${all.slice(i, i + perChunk).join('\n')}\n`);
    return out.map((data, chunk) => ({ type: 'settings', generation, chunk, chunks: out.length, data }));
}

const LINES = ['a.example', 'ads.example.net', 'b.example.org'];

test('a generation read chunk by chunk gives its lists', () => {
    const receiver = new SettingsReceiver();
    const messages = chunks(1, LINES, 2);
    let settings = null;
    for (const message of messages) {
        const taken = receiver.take(message);
        assert.deepEqual(taken.ack, { type: 'ack', generation: 1, chunk: message.chunk });
        settings = taken.settings;
    }
    assert.ok(settings.allowed.has('a.example'));
    assert.ok(!settings.allowed.has('ads.example.net'));
    assert.ok(settings.banned.has('ads.example.net') && settings.banned.has('b.example.org'));
    assert.equal(settings.banned.size, 2);
});

test('a chunk out of turn, or of another generation, is dropped unanswered', () => {
    const receiver = new SettingsReceiver();
    const [first, second] = chunks(3, LINES, 2);
    assert.equal(receiver.take(second).ack, null);  // before its first
    receiver.take(first);
    assert.equal(receiver.take({ ...second, generation: 2 }).ack, null);
    assert.equal(receiver.take({ ...second, chunk: 1, data: 'x\n', chunks: 5 }).ack.chunk, 1);
});

test('a new generation replaces one still being read', () => {
    const receiver = new SettingsReceiver();
    const old = chunks(1, LINES, 2);
    receiver.take(old[0]);
    const fresh = chunks(2, ['z.example', 'y.example', 'xy.example'], 10);
    const { settings } = receiver.take(fresh[0]);
    assert.ok(settings.banned.has('y.example'));
    assert.equal(receiver.take(old[1]).ack, null);
});

test('a header of another format starts nothing', () => {
    const receiver = new SettingsReceiver();
    const message = { type: 'settings', generation: 1, chunk: 0, chunks: 1, data: '{"format":1}\n' };
    assert.deepEqual(receiver.take(message), { ack: null, settings: null });
});
