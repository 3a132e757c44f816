// The channel to palisar-native-host: started by the browser through native messaging,
// reconnected (after a pause that grows to half a minute) when it goes away. Settings
// arrive through SettingsReceiver; password checks are questions with an id.

import { SettingsReceiver } from './protocol.js';

const RETRY_FIRST_MS = 1000;
const RETRY_LAST_MS = 30000;

export class NativeChannel {
    constructor(api, name, { onSettings, onLoading, onState }) {
        this.api = api;
        this.name = name;
        this.onSettings = onSettings;
        this.onLoading = onLoading;
        this.onState = onState;
        this.port = null;
        this.receiver = new SettingsReceiver();
        this.questions = new Map();
        this.nextId = 1;
        this.retryMs = RETRY_FIRST_MS;
        this.state = 'connecting';
        this.error = '';
    }

    connect() {
        this.receiver.reset();
        let port;
        try {
            port = this.api.runtime.connectNative(this.name);
        } catch (error) {
            this.lost(String(error?.message ?? error));
            return;
        }
        this.port = port;
        port.onMessage.addListener((message) => this.message(message));
        port.onDisconnect.addListener((p) => {
            const error = this.api.runtime.lastError?.message ?? p?.error?.message ?? '';
            if (this.port === port) this.lost(error || 'palisar-native-host ended');
        });
    }

    lost(error) {
        this.port = null;
        this.state = 'unavailable';
        this.error = error;
        for (const resolve of this.questions.values()) resolve(null);
        this.questions.clear();
        this.onState?.(this.state, error);
        setTimeout(() => this.connect(), this.retryMs);
        this.retryMs = Math.min(this.retryMs * 2, RETRY_LAST_MS);
    }

    message(message) {
        if (!message || typeof message !== 'object') return;
        if (message.type === 'settings') {
            const began = performance.now();
            if (message.chunk === 0) this.timing = { first: began, firstAt: Date.now(), taking: 0, chunks: 0 };
            const { ack, settings } = this.receiver.take(message);
            if (this.timing) {
                this.timing.taking += performance.now() - began;
                this.timing.chunks++;
                this.timing.last = performance.now();
                this.timing.lastAt = Date.now();
            }
            if (ack) this.post(ack);
            if (settings) {
                this.state = 'connected';
                this.error = '';
                this.retryMs = RETRY_FIRST_MS;
                this.onSettings(settings);
            }
        } else if (message.type === 'loading') {
            this.loadingAt = performance.now();
            this.loadingAtDate = Date.now();
            this.onLoading();
        } else if (message.type === 'password') {
            const resolve = this.questions.get(message.id);
            if (resolve) {
                this.questions.delete(message.id);
                resolve(message.ok === true);
            }
        }
    }

    post(message) {
        try {
            this.port?.postMessage(message);
        } catch {
            // The port went; onDisconnect follows.
        }
    }

    // Whether the typed password matches the stored one; null when the host cannot say.
    checkPassword(text) {
        if (!this.port) return Promise.resolve(null);
        const id = this.nextId++;
        return new Promise((resolve) => {
            this.questions.set(id, resolve);
            this.post({ type: 'password', id, text });
        });
    }
}
