#!/usr/bin/env node
// npm ci of the extension's test driver into a folder of the build tree, from the committed
// package-lock.json (puppeteer-core; no browser is downloaded). Skipped (77) where npm is
// missing; nothing to do when that lock file is the one installed last.
//   npm-ci.mjs SOURCE_FOLDER TARGET_FOLDER

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';

const [source, target] = process.argv.slice(2);
const lock = fs.readFileSync(path.join(source, 'package-lock.json'));
const digest = crypto.createHash('sha256').update(lock).digest('hex');
const stamp = path.join(target, 'installed-lock');
if (fs.existsSync(path.join(target, 'node_modules', 'puppeteer-core', 'package.json')) &&
    fs.existsSync(stamp) && fs.readFileSync(stamp, 'utf8') === digest) {
    process.exit(0);
}
if (spawnSync('npm', ['--version'], { stdio: 'ignore' }).status !== 0) {
    console.log('npm not found (scripts/setup.sh installs it): the end-to-end tests are skipped');
    process.exit(77);
}
fs.mkdirSync(target, { recursive: true });
for (const file of ['package.json', 'package-lock.json'])
    fs.copyFileSync(path.join(source, file), path.join(target, file));
const result = spawnSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], {
    cwd: target, stdio: 'inherit', env: { ...process.env, PUPPETEER_SKIP_DOWNLOAD: '1' },
});
if (result.status !== 0) {
    console.error(`npm ci failed (${result.status})`);
    process.exit(1);
}
fs.writeFileSync(stamp, digest);
