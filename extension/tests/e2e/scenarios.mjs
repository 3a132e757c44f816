// The end-to-end scenarios, each in real Chromium (the extension installed by policy) and
// real Firefox ESR, against loopback sites: the scenarios palisar-browser's end-to-end
// tests cover, decided by the extension. A few are for one browser or one install only.
// `node scenarios.mjs --list` prints "BROWSER SCENARIO LOCK" lines for the build: LOCK is
// "exclusive" for a test that writes the browser's machine-wide policy (every Chromium test
// does, to give the extension blocking webRequest) and "shared" for the others.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { STATUS_HOST, Test, sleep } from './harness.mjs';

const BOTH = ['chromium', 'firefox'];

// The image widths of a page, in document order (0 for one that did not load).
function imageWidths(page) {
    return page.evaluate(() => [...document.images].map((image) => image.naturalWidth));
}

// The footer as the filter writes it, read back from the page: "href|text", or "".
function footer(page) {
    return page.evaluate(() => {
        const p = document.body && document.body.lastElementChild;
        if (!p || p.tagName !== 'P' || p.getAttribute('align') !== 'center' || p.children.length !== 1)
            return '';
        const a = p.firstElementChild;
        if (a.tagName !== 'A') return '';
        return `${a.getAttribute('href')}|${a.textContent}`;
    });
}

// The block page that names the address (after a cross-origin swap the tab may be a new
// page object) and its texts.
async function blockPage(t, address) {
    const page = await t.extensionPage('blocked', 15000, (p) => p.evaluate(
        (a) => document.getElementById('address')?.textContent === a, address));
    const texts = await page.evaluate(() => ({
        title: document.title,
        heading: document.querySelector('h1').textContent,
        address: document.getElementById('address').textContent,
        reason: document.getElementById('reason').textContent,
        back: document.getElementById('back').textContent,
    }));
    return { page, texts };
}


async function pageAt(t, url) {
    return t.waitFor(async () => {
        for (const p of await t.browser.pages()) if ((await Test.whereIs(p)) === url) return p;
        return null;
    }, `a page at ${url}`);
}

async function countPages(t) {
    return (await t.browser.pages()).length;
}

// The lock page's boxes: which one shows, and their texts.
function lockState(page) {
    return page.evaluate(() => ({
        dialog: !document.getElementById('dialog').hidden,
        again: !document.getElementById('again').hidden,
        prompt: document.querySelector('label[for=password]').textContent,
        againTitle: document.querySelector('#again h2').textContent,
        againText: document.querySelector('#again p').textContent,
    }));
}

async function typePassword(page, text) {
    await page.evaluate((typed) => {
        document.getElementById('password').value = typed;
        document.getElementById('ok').click();
    }, text);
}

async function noticeTexts(page) {
    await page.waitForFunction(() => document.getElementById('title').textContent, { timeout: 5000 });
    return page.evaluate(() => ({
        title: document.getElementById('title').textContent,
        text: document.getElementById('text').textContent,
        error: document.getElementById('text').classList.contains('icon-error'),
        detail: document.getElementById('detail').hidden ? '' : document.getElementById('detail').textContent,
    }));
}

async function clickIn(page, selector) {
    await page.evaluate((s) => document.querySelector(s).click(), selector);
}

export const scenarios = {
    banned_site_refused_while_it_loads_in_a_frame: {
        async run(t) {
            t.sites.html('www.banned.example.org', '/',
                '<html><body><p>allowed site</p>' +
                "<iframe src='http://banned.example.org/frame.html'></iframe></body></html>");
            t.sites.html('banned.example.org', '/frame.html', '<html><body>framed</body></html>');
            t.sites.html('banned.example.org', '/', '<html><body>banned</body></html>');
            t.settings('banned=banned.example.org');
            await t.start();
            const page = await t.ready();
            await page.goto('http://www.banned.example.org/', { waitUntil: 'load' });
            assert.ok(t.sites.requested('banned.example.org', '/frame.html'), 'the frame loads');
            await t.send(page, 'http://banned.example.org/');
            const { page: blocked, texts } = await blockPage(t, 'http://banned.example.org/');
            assert.equal(t.sites.requested('banned.example.org', '/'), false);
            assert.deepEqual(texts, {
                title: 'Blocked by Palisar',
                heading: 'Blocked by Palisar',
                address: 'http://banned.example.org/',
                reason: 'This address was blocked by Palisar: banned.example.org is a banned site.',
                back: 'Back',
            });
            await t.screenshot(blocked, 'block-page');
            await clickIn(blocked, '#back');
            await pageAt(t, 'http://www.banned.example.org/');
        },
    },

    only_allowed_sites_open_in_that_mode: {
        async run(t) {
            t.sites.html('www.example.com', '/',
                "<html><body><a id=out href='http://other.example.org/'>out</a> " +
                "<a id=in href='http://www.example.com/more.html'>in</a></body></html>");
            t.sites.html('www.example.com', '/more.html', '<html><body>more</body></html>');
            t.sites.html('other.example.org', '/', '<html><body>other</body></html>');
            t.settings('int:Palisar/general/mode=1', 'allowed=www.example.com',
                `allowed=${STATUS_HOST}`);
            await t.start();
            const page = await t.ready();
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            await clickIn(page, '#out');
            const { texts } = await blockPage(t, 'http://other.example.org/');
            assert.equal(texts.reason,
                'This address was blocked by Palisar: only allowed sites may be opened.');
            assert.equal(t.sites.requested('other.example.org', '/'), false);

            const again = await t.newPage();
            await again.goto('http://www.example.com/', { waitUntil: 'load' });
            await Promise.all([again.waitForNavigation({ waitUntil: 'load' }), clickIn(again, '#in')]);
            assert.ok(t.sites.requested('www.example.com', '/more.html'));
        },
    },

    foreign_banners_refused_and_the_sites_own_kept: {
        async run(t) {
            t.sites.html('www.example.com', '/',
                // Sized, so that a refused image that is not collapsed still takes room.
                "<html><body><img src='http://ads.example.net/banner.png' width=20 height=20 alt=ad>" +
                "<img src='http://example.com/logo.png' width=20 height=20>" +
                "<img src='http://www.example.com/photo.png' width=20 height=20>" +
                "<img src='http://web.example.com/web.png' width=20 height=20 alt=web>" +
                "<script src='http://ads.example.net/ad.js'></script>" +
                "<iframe src='http://frames.example.net/frame.html'></iframe></body></html>");
            for (const [host, file] of [['ads.example.net', '/banner.png'], ['example.com', '/logo.png'],
                ['www.example.com', '/photo.png'], ['web.example.com', '/web.png']])
                t.sites.image(host, file);
            t.sites.script('ads.example.net', '/ad.js', 'window.adScriptRan = true;');
            t.sites.html('frames.example.net', '/frame.html', '<html><body>frame</body></html>');
            t.sites.html('ads.example.net', '/page.html', '<html><body>ads</body></html>');
            t.settings();
            await t.start();
            const page = await t.ready();
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            // Without its W: the same site; another W label: another site.
            assert.deepEqual(await imageWidths(page), [0, 1, 1, 0]);
            // What was refused takes no room on the page (collapsed), as in palisar-browser.
            await t.waitFor(async () => JSON.stringify(await page.evaluate(() =>
                [...document.images].map((image) => image.getBoundingClientRect().height > 0))) ===
                JSON.stringify([false, true, true, false]), 'the refused images collapsed');
            assert.equal(t.sites.requested('ads.example.net', '/banner.png'), false);
            assert.equal(t.sites.requested('web.example.com', '/web.png'), false);
            assert.ok(t.sites.requested('example.com', '/logo.png'));
            // What a page does not show (a script) is no banner; a foreign frame is.
            assert.ok(t.sites.requested('ads.example.net', '/ad.js'));
            assert.equal(await page.evaluate(() => window.adScriptRan), true);
            assert.equal(t.sites.requested('frames.example.net', '/frame.html'), false);

            // Once another window shows the foreign site, its images pass in every window.
            const other = await t.newPage();
            await other.goto('http://ads.example.net/page.html', { waitUntil: 'load' });
            await page.reload({ waitUntil: 'load' });
            assert.deepEqual((await imageWidths(page)).slice(0, 1), [1]);
        },
    },

    pop_ups_cancelled_while_the_page_loads: {
        async run(t) {
            t.sites.html('www.example.com', '/',
                "<html><body><button id=b onclick=\"window.open('http://www.example.com/click.html')\">" +
                "open</button><script>window.open('http://www.example.com/load.html')</script>" +
                "<a id=t target=_blank href='http://www.example.com/target.html'>t</a>" +
                "<script>document.getElementById('t').click()</script>" +
                "<img src='http://www.example.com/slow.png'></body></html>");
            for (const file of ['/load.html', '/click.html', '/target.html'])
                t.sites.html('www.example.com', file, `<html><body>${file}</body></html>`);
            t.sites.image('www.example.com', '/slow.png');
            t.settings();
            await t.start();
            const page = await t.ready();
            const before = await countPages(t);
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            await sleep(1000);
            assert.equal(t.sites.requested('www.example.com', '/load.html'), false);
            // The link's window, which window.open's guard does not see, is closed again
            // before it fetched anything.
            await t.waitFor(async () => (await countPages(t)) === before, 'the pop-ups gone');
            assert.equal(t.sites.requested('www.example.com', '/target.html'), false);
            await clickIn(page, '#b');
            await t.waitFor(() => t.sites.requested('www.example.com', '/click.html'),
                'the window opened after the load');
            await t.waitFor(async () => (await countPages(t)) === before + 1, 'the new window');
        },
    },

    pop_ups_open_when_their_blocking_is_off: {
        async run(t) {
            t.sites.html('www.example.com', '/',
                "<html><body><script>window.open('http://www.example.com/load.html')</script></body></html>");
            t.sites.html('www.example.com', '/load.html', '<html><body>load</body></html>');
            t.settings('bool:Palisar/general/popup=0');
            await t.start();
            const page = await t.ready();
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            await t.waitFor(() => t.sites.requested('www.example.com', '/load.html'),
                'the window opened while loading');
        },
    },

    every_finished_web_page_ends_with_the_footer_and_a_file_page_has_none: {
        async run(t) {
            t.sites.html('www.example.com', '/',
                "<html><head><title>Filtered</title></head><body style='font-family:sans-serif'>" +
                '<h1>A filtered page</h1><p>Its foreign banner is gone:</p>' +
                "<img src='http://ads.example.net/banner.png' width=120 height=60 alt=''></body></html>");
            t.sites.image('ads.example.net', '/banner.png');
            const file = `${t.scratch}/local.html`;
            fs.writeFileSync(file, '<html><body><p id=last>local</p></body></html>');
            fs.chmodSync(t.scratch, 0o755);
            t.settings();
            await t.start();
            const page = await t.ready();
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            await t.waitFor(async () => (await footer(page)) === `${t.options['site-address']}|With Palisar`,
                'the footer');
            assert.equal(await page.evaluate(() => document.querySelectorAll('p[align=center]').length), 1);
            await t.screenshot(page, 'filtered-page');
            await page.goto(`file://${file}`, { waitUntil: 'load' });
            await sleep(500);
            assert.equal(await page.evaluate(() => document.body.lastElementChild.id), 'last');
        },
    },

    three_wrong_passwords_close_the_browser: {
        async run(t) {
            t.settings('password=secret');
            await t.start();
            const lock = await t.extensionPage('lock', 30000);
            let again = 0;
            for (const typed of ['wrong1', 'wrong2', 'wrong3']) {
                const state = await lockState(lock);
                assert.equal(state.prompt, 'Please enter the password:');
                await typePassword(lock, typed);
                if (typed === 'wrong3') break;
                await t.waitFor(async () => (await lockState(lock)).again, '"Please Try Again"');
                const shown = await lockState(lock);
                assert.equal(shown.againTitle, 'Invalid password');
                assert.equal(shown.againText, 'Please Try Again');
                again++;
                await t.screenshot(lock, 'password-again');
                await clickIn(lock, '#again-ok');
            }
            assert.equal(again, 2);
            await t.everyWindowClosed();
        },
    },

    the_right_password_at_the_third_try_lets_the_browser_run: {
        async run(t) {
            t.sites.html('www.example.com', '/', '<html><body>in</body></html>');
            t.settings('password=secret');
            await t.start();
            const lock = await t.extensionPage('lock', 30000);
            await t.screenshot(lock, 'password');
            for (const typed of ['wrong1', 'wrong2']) {
                await typePassword(lock, typed);
                await t.waitFor(async () => (await lockState(lock)).again, '"Please Try Again"');
                await clickIn(lock, '#again-ok');
            }
            await typePassword(lock, 'secret');
            const page = await t.ready((s) => s.phase === 'open' && s.password);
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            assert.ok(t.sites.requested('www.example.com', '/'));
        },
    },

    the_browser_schedule_closes_every_window_when_its_time_is_up: {
        async run(t) {
            t.testConfig = { clock: { hour: 8, minute: 59, second: 56 }, schedulePeriodMs: 1000 };
            t.sites.html('www.example.com', '/', '<html><body>day</body></html>');
            t.settings('int:Palisar/schedule/ie/mode=1', 'int:Palisar/schedule/ie/interval/from/Hour=9',
                'int:Palisar/schedule/ie/interval/to/Hour=17');
            await t.start();
            const page = await t.ready();
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            const second = await t.newPage();
            await second.goto('http://www.example.com/', { waitUntil: 'load' });
            const notice = await t.extensionPage('notice', 20000);
            assert.deepEqual(await noticeTexts(notice),
                { title: 'Palisar', text: 'Internet Explorer is stopped', error: true, detail: '' });
            await t.screenshot(notice, 'stopped');
            await clickIn(notice, '#ok');
            await t.everyWindowClosed();
        },
    },

    a_browser_started_inside_the_excluded_hours_closes_at_once: {
        async run(t) {
            t.settings('int:Palisar/schedule/ie/mode=2');
            await t.start();
            await t.everyWindowClosed(30000);
        },
    },

    the_filters_own_schedule_switches_it_off: {
        async run(t) {
            t.sites.html('www.example.com', '/',
                "<html><body><img src='http://ads.example.net/banner.png'></body></html>");
            t.sites.image('ads.example.net', '/banner.png');
            t.sites.html('ads.example.net', '/', '<html><body>ads</body></html>');
            // Off by its own schedule, the filter restricts nothing, the browser's hours included.
            t.settings('int:Palisar/schedule/self/mode=2', 'int:Palisar/schedule/ie/mode=2',
                'banned=ads.example.net');
            await t.start();
            const page = await t.ready((s) => s.haveSettings && s.phase === 'open' && !s.active);
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            assert.deepEqual(await imageWidths(page), [1]);
            await page.goto('http://ads.example.net/', { waitUntil: 'load' });
            assert.ok(t.sites.requested('ads.example.net', '/'));
        },
    },

    a_save_in_the_editor_changes_the_next_navigation: {
        async run(t) {
            t.sites.html('www.example.com', '/', '<html><body>start</body></html>');
            t.sites.html('later.example.org', '/', '<html><body>later</body></html>');
            t.settings();
            await t.start();
            const page = await t.ready();
            await page.goto('http://later.example.org/', { waitUntil: 'load' });
            assert.ok(t.sites.requested('later.example.org', '/'));
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            t.sites.clear();
            const saved = Date.now();
            t.save('banned=later.example.org');
            const status = await t.ready((s) => s.received >= 2 && s.banned === 1);
            console.log(`  new settings in use ${Date.now() - saved} ms after the save`);
            await t.send(status, 'http://later.example.org/');
            await blockPage(t, 'http://later.example.org/');
            assert.equal(t.sites.requested('later.example.org', '/'), false);
        },
    },

    a_missing_document_is_named_and_the_browser_closes: {
        async run(t) {
            await t.start();
            const notice = await t.extensionPage('notice', 30000);
            const texts = await noticeTexts(notice);
            assert.equal(texts.title, 'Errro');
            assert.equal(texts.text, 'Config file for Palisar is invalid or not found');
            assert.equal(texts.error, false);
            assert.match(texts.detail, /no settings document is configured/);
            await t.screenshot(notice, 'no-settings');
            await clickIn(notice, '#ok');
            await t.everyWindowClosed();
        },
    },

    without_the_policy_navigations_are_refused_by_rules: {
        browsers: ['chromium'],
        async run(t) {
            t.sites.html('www.example.com', '/',
                "<html><body><img src='http://ads.example.net/banner.png'></body></html>");
            t.sites.image('ads.example.net', '/banner.png');
            t.sites.html('ads.example.net', '/', '<html><body>ads</body></html>');
            t.sites.html('sub.ads.example.net', '/', '<html><body>sub</body></html>');
            t.sites.html('other.example.org', '/', '<html><body>other</body></html>');
            t.settings('banned=ads.example.net');
            await t.start({ mode: 'unpacked' });
            const page = await t.ready((s) => s.haveSettings && s.phase === 'open' && !s.blocking);
            await t.send(page, 'http://ads.example.net/');
            const { texts } = await blockPage(t, 'http://ads.example.net/');
            assert.equal(texts.reason,
                'This address was blocked by Palisar: ads.example.net is a banned site.');
            assert.equal(t.sites.requested('ads.example.net', '/'), false);
            // Exact names only: a subdomain of a banned site is another site.
            const sub = await t.newPage();
            await sub.goto('http://sub.ads.example.net/', { waitUntil: 'load' });
            assert.ok(t.sites.requested('sub.ads.example.net', '/'));
            // Banners pass without the managed install, and the toolbar's page says so.
            await sub.goto('http://www.example.com/', { waitUntil: 'load' });
            assert.deepEqual(await imageWidths(sub), [1]);
            const popup = await t.newPage();
            await popup.goto(`${t.started.extensionOrigin}/pages/popup.html`, { waitUntil: 'load' });
            await t.waitFor(() => popup.evaluate(() => !document.getElementById('unmanaged').hidden),
                "the popup's word on the managed install");
            assert.match(await popup.evaluate(() => document.getElementById('unmanaged').textContent),
                /sub-resource filtering needs the managed install/);
            await t.screenshot(popup, 'popup-unmanaged');

            // The other mode, after a save: only allowed sites.
            t.save('int:Palisar/general/mode=1', `allowed=${STATUS_HOST}`, 'allowed=www.example.com');
            const status = await t.ready((s) => s.received >= 2 && s.mode === 1);
            await t.send(status, 'http://other.example.org/');
            assert.equal((await blockPage(t, 'http://other.example.org/')).texts.reason,
                'This address was blocked by Palisar: only allowed sites may be opened.');
            assert.equal(t.sites.requested('other.example.org', '/'), false);
        },
    },

    installed_by_firefoxs_policy: {
        browsers: ['firefox'],
        policy: true,
        async run(t) {
            t.sites.html('www.example.com', '/',
                "<html><body><img src='http://ads.example.net/banner.png'></body></html>");
            t.sites.image('ads.example.net', '/banner.png');
            t.sites.html('banned.example.org', '/', '<html><body>banned</body></html>');
            t.settings('banned=banned.example.org');
            await t.start({ mode: 'policy' });
            const page = await t.ready();
            await page.goto('http://www.example.com/', { waitUntil: 'load' });
            assert.deepEqual(await imageWidths(page), [0]);
            await t.send(page, 'http://banned.example.org/');
            await blockPage(t, 'http://banned.example.org/');
            assert.equal(t.sites.requested('banned.example.org', '/'), false);
        },
    },
};

if (process.argv.includes('--list')) {
    for (const [name, scenario] of Object.entries(scenarios)) {
        for (const browser of scenario.browsers ?? BOTH) {
            const lock = browser === 'chromium' || scenario.policy ? 'exclusive' : 'shared';
            console.log(`${browser} ${name} ${lock}`);
        }
    }
}
