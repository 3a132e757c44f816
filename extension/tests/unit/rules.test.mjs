// The pieces of the filter's rules that the differential test meets only by chance: the
// host a URL names for the filter's parser, the intervals of the schedules, the exact label
// counts of the rules used without blocking webRequest, and the host set's limits.
import assert from 'node:assert/strict';
import test from 'node:test';
import { labelPattern } from '../../src/lib/dnr.js';
import { HostSetBuilder, MAX_HOST_LENGTH, encodeHosts } from '../../src/lib/hostset.js';
import { isInInterval, requestHost } from '../../src/lib/rules.js';

test('the host a URL names, as the filter takes it', () => {
    const cases = [
        ['http://Ads.Example.NET:8080/x?y#z', 'ads.example.net'],
        ['https://user:pw@example.com/', 'example.com'],
        ['http://[::1]:8080/', '::1'],
        ['http://example.com./', 'example.com.'],
        ['ftp://example.com/', null],
        ['file:///tmp/x', null],
        ['about:blank', null],
        ['not a url', null],
        [`http://${'a'.repeat(63)}.${'b'.repeat(63)}.${'c'.repeat(63)}.${'d'.repeat(68)}/`, null],
        [`http://${'a'.repeat(63)}.${'b'.repeat(63)}.${'c'.repeat(63)}.${'d'.repeat(67)}/`,
            `${'a'.repeat(63)}.${'b'.repeat(63)}.${'c'.repeat(63)}.${'d'.repeat(67)}`],
    ];
    for (const [url, host] of cases) assert.equal(requestHost(url), host, url);
});

test('intervals include both ends and cross midnight', () => {
    const night = [{ hour: 22, minute: 0 }, { hour: 6, minute: 0 }];
    for (const [h, m, inside] of [[22, 0, true], [23, 30, true], [5, 59, true], [6, 0, true],
        [21, 59, false], [6, 1, false]])
        assert.equal(isInInterval(h, m, ...night), inside, `${h}:${m}`);
    const minute = [{ hour: 0, minute: 0 }, { hour: 0, minute: 0 }];
    assert.equal(isInInterval(0, 0, ...minute), true);
    assert.equal(isInInterval(0, 1, ...minute), false);
    // Unsigned, as the filter compares: a negative hour is a very late one.
    assert.equal(isInInterval(23, 0, { hour: -1, minute: 0 }, { hour: 23, minute: 0 }), true);
});

test('a group rule matches hosts of exactly its label count', () => {
    const three = new RegExp(labelPattern(3));
    assert.ok(three.test('http://ads.example.net/'));
    assert.ok(three.test('https://u:p@ads.example.net:8080?q'));
    assert.ok(!three.test('http://sub.ads.example.net/'));
    assert.ok(!three.test('http://example.net/'));
    assert.ok(!three.test('http://ads.example.net./'));
});

test('the host set holds the names of its lines, once each, and no longer ones', () => {
    const hosts = ['a.bc', 'x.com', 'ads.x.com', 'www.ads.x.com', 'b.x.com', 'x'.repeat(MAX_HOST_LENGTH)];
    const text = encodeHosts(hosts);
    const bytes = hosts.reduce((sum, h) => sum + h.length, 0);
    const builder = new HostSetBuilder(hosts.length, bytes);
    // Cut inside the names that share their text, as chunks may be.
    const lines = text.split('\n');
    builder.addLines(`${lines.slice(0, 3).join('\n')}\n`);
    builder.addLines(`${lines.slice(3).join('\n')}`);
    const set = builder.build();
    assert.equal(set.size, hosts.length);
    for (const host of hosts) assert.ok(set.has(host), host);
    for (const host of ['a.b', 'A.BC', 'com', 'x.co', 'ads.x.co', 's.x.com', 'x'.repeat(MAX_HOST_LENGTH + 1)])
        assert.ok(!set.has(host), host);
    assert.deepEqual([...set.names()].sort(), [...hosts].sort());
    // Told fewer names than come: no more are held.
    const small = new HostSetBuilder(2, 100);
    small.addLines(encodeHosts(['p.q', 'r.s', 't.u']));
    assert.equal(small.build().size, 2);
});
