#!/usr/bin/env node
// Runs one end-to-end scenario (scenarios.mjs) in one browser:
//   run.mjs --browser chromium|firefox --scenario NAME --driver NODE_MODULES
//           --extension TEST_BUILD --key PEM --firefox-id ID --native-host PATH
//           --settings-tool PATH --site-address URL
// Exit status 0 passed, 1 failed, 77 skipped (the browser is not installed, or a policy
// test without root).

import path from 'node:path';
import { SKIP, Skip } from './browsers.mjs';
import { Test } from './harness.mjs';
import { scenarios } from './scenarios.mjs';

function options(argv) {
    const o = {};
    for (let i = 0; i < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
    for (const name of ['driver', 'extension', 'key', 'native-host', 'settings-tool'])
        if (o[name]) o[name] = path.resolve(o[name]);
    return o;
}

const o = options(process.argv.slice(2));
const scenario = scenarios[o.scenario];
if (!scenario) {
    console.error(`no scenario ${o.scenario}`);
    process.exit(2);
}
const test = new Test(o, o.browser);
let status = 0;
const started = Date.now();
try {
    await scenario.run(test, o.browser);
    console.log(`${o.browser} ${o.scenario}: passed (${Date.now() - started} ms)`);
} catch (error) {
    if (error instanceof Skip) {
        console.log(`${o.browser} ${o.scenario}: skipped: ${error.message}`);
        status = SKIP;
    } else {
        console.error(`${o.browser} ${o.scenario}: FAILED: ${error.stack ?? error}`);
        const log = test.started?.log?.();
        if (log) console.error(`--- the browser's log (end) ---\n${log.slice(-6000)}`);
        status = 1;
    }
} finally {
    try {
        await test.close();
    } catch (error) {
        console.error(`closing: ${error.message}`);
    }
}
process.exit(status);
