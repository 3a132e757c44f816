// An element whose request the extension refused is taken out of the page, as
// palisar-browser collapses one, instead of leaving a broken picture in its place: the
// background names the refused address, and every image, frame, object or media element of
// the frame that asked for it is hidden, also one whose error comes later. (Chromium does
// this itself for what its rules refuse.)

(() => {
    const api = globalThis.browser ?? globalThis.chrome;
    const refused = new Set();
    const ELEMENTS = 'img, iframe, frame, object, embed, video, audio, source, input[type=image]';

    function addresses(element) {
        return [element.currentSrc, element.src, element.data].filter(Boolean);
    }

    function hide(element) {
        // A source of a picture or media element: the element that shows it.
        const shown = element.tagName === 'SOURCE' && element.parentElement ? element.parentElement : element;
        shown.style.setProperty('display', 'none', 'important');
    }

    function collapse(url) {
        for (const element of document.querySelectorAll(ELEMENTS)) {
            if (addresses(element).includes(url)) hide(element);
        }
    }

    api.runtime.onMessage.addListener((message) => {
        if (!message || message.type !== 'collapse' || typeof message.url !== 'string') return;
        refused.add(message.url);
        collapse(message.url);
    });
    document.addEventListener('error', (event) => {
        const element = event.target;
        if (!(element instanceof Element) || !element.matches(ELEMENTS)) return;
        if (addresses(element).some((url) => refused.has(url))) hide(element);
    }, true);
})();
