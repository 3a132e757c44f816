// Pop-up windows that a page opens while it loads or unloads are cancelled, as the filter
// cancels NewWindow2 until the top-level page is complete and again from its before-unload
// event: window.open answers null then, as it does for a refused window. Registered in the
// page's own world, in every frame, only while pop-up blocking is on.
//
// A frame from another origin cannot see the top-level page's state; it goes by its own,
// which is never complete before the top-level page's is. What this guard does not see (a
// link or form with a target, a frame's pristine window.open) the background's backstop
// closes as soon as the browser has opened it.

(() => {
    const nativeOpen = window.open;
    let unloading = false;

    function topDocumentState() {
        try {
            return window.top.document.readyState;
        } catch {
            return document.readyState;
        }
    }

    function blocked() {
        return unloading || topDocumentState() !== 'complete';
    }

    window.addEventListener('beforeunload', () => {
        unloading = true;
    }, true);
    window.addEventListener('pageshow', (event) => {
        if (event.persisted) unloading = false;
    }, true);

    const open = {
        open(...args) {
            if (blocked()) return null;
            return Reflect.apply(nativeOpen, this, args);
        },
    }.open;
    Object.defineProperty(window, 'open', {
        value: open, writable: true, enumerable: true, configurable: true,
    });
})();
