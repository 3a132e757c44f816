// The loopback web the end-to-end tests browse: one HTTP server on 127.0.0.1 (an ephemeral
// port) that the browsers use as their proxy, so every site of the tests, whatever its
// name, is served here and nothing else is reachable. It serves the pages a test set up,
// answers everything else 404, refuses CONNECT (no https tunnel anywhere), and records
// every request it saw.

import http from 'node:http';

// A 1x1 PNG, so that an image that loaded has the width 1.
const PIXEL = Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
    'base64');

export class Sites {
    constructor() {
        this.pages = new Map();  // "host path" -> { type, body }
        this.requests = [];
        this.server = http.createServer((request, response) => this.answer(request, response));
        this.server.on('connect', (request, socket) => {
            socket.on('error', () => {});
            socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
        });
        // A browser that goes away mid-request is no fault of the test's.
        this.server.on('connection', (socket) => socket.on('error', () => {}));
        this.server.on('clientError', (error, socket) => socket.destroy());
    }

    async start() {
        await new Promise((resolve) => this.server.listen(0, '127.0.0.1', resolve));
        this.port = this.server.address().port;
    }

    stop() {
        this.server.closeAllConnections?.();
        return new Promise((resolve) => this.server.close(() => resolve()));
    }

    html(host, path, body) {
        this.pages.set(`${host} ${path}`, { type: 'text/html; charset=utf-8', body });
    }

    image(host, path) {
        this.pages.set(`${host} ${path}`, { type: 'image/png', body: PIXEL });
    }

    script(host, path, body) {
        this.pages.set(`${host} ${path}`, { type: 'text/javascript', body });
    }

    answer(request, response) {
        let host;
        let path;
        try {
            // As a proxy: the request names the whole address.
            const url = new URL(request.url, `http://${request.headers.host ?? 'unknown'}`);
            host = url.hostname;
            path = url.pathname;
        } catch {
            response.writeHead(400).end();
            return;
        }
        this.requests.push({ host, path, time: Date.now() });
        const page = this.pages.get(`${host} ${path}`);
        if (!page) {
            response.writeHead(404, { 'content-type': 'text/plain' }).end('not here');
            return;
        }
        response.writeHead(200, { 'content-type': page.type, 'cache-control': 'no-store' });
        response.end(page.body);
    }

    requested(host, path) {
        return this.requests.some((r) => r.host === host && r.path === path);
    }

    clear() {
        this.requests = [];
    }
}
