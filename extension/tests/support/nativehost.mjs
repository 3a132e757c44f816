// Talks to a palisar-native-host child process as a browser does: frames in and out,
// every settings chunk acknowledged, through the extension's own receiver.

import { spawn } from 'node:child_process';
import { SettingsReceiver } from '../../src/lib/protocol.js';

function frame(message) {
    const body = Buffer.from(JSON.stringify(message), 'utf8');
    const head = Buffer.alloc(4);
    head.writeUInt32LE(body.length, 0);
    return Buffer.concat([head, body]);
}

// Starts the host with `env`; returns the first finished settings and the time they took.
export async function settingsFromHost(hostPath, env, timeoutMs = 60000) {
    const child = spawn(hostPath, ['chrome-extension://differential/'], {
        env, stdio: ['pipe', 'pipe', 'inherit'],
    });
    const receiver = new SettingsReceiver();
    let buffer = Buffer.alloc(0);
    try {
        return await new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error('no settings from the host')), timeoutMs);
            child.on('error', reject);
            child.on('exit', (code) => reject(new Error(`the host ended (${code})`)));
            child.stdout.on('data', (data) => {
                buffer = Buffer.concat([buffer, data]);
                while (buffer.length >= 4) {
                    const length = buffer.readUInt32LE(0);
                    if (buffer.length < 4 + length) break;
                    const message = JSON.parse(buffer.subarray(4, 4 + length).toString('utf8'));
                    buffer = buffer.subarray(4 + length);
                    if (message.type !== 'settings') continue;
                    const { ack, settings } = receiver.take(message);
                    if (ack) child.stdin.write(frame(ack));
                    if (settings) {
                        clearTimeout(timer);
                        resolve(settings);
                    }
                }
            });
        });
    } finally {
        child.stdin.end();
        child.kill();
    }
}
