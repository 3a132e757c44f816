// Test builds only: carries a page's window.postMessage({palisarTest: {...}}) to the
// background and posts the answer back as {palisarTestReply, id}. The shipped extension
// has no such way in.

(() => {
    const api = globalThis.browser ?? globalThis.chrome;
    window.addEventListener('message', (event) => {
        if (event.source !== window || !event.data || typeof event.data.palisarTest !== 'object')
            return;
        const { id, ...command } = event.data.palisarTest;
        api.runtime.sendMessage({ type: 'test', ...command }).then((reply) => {
            window.postMessage({ palisarTestReply: reply ?? null, id }, '*');
        });
    });
})();
