// The footer every finished top-level web page ends with, as the filter appends it at the
// page's DocumentComplete, whether the filter is active or not: one paragraph, centred by
// its align attribute, holding one link to the maker's site, "With Palisar". Built from
// elements rather than markup, so that a page's Trusted Types policy cannot refuse it.

(() => {
    // The site address is filled in by the build.
    const SITE_ADDRESS = '@PALISAR_SITE_ADDRESS@';

    function append() {
        if (!document.body) return;
        const paragraph = document.createElement('p');
        paragraph.setAttribute('align', 'center');
        const link = document.createElement('a');
        link.setAttribute('href', SITE_ADDRESS);
        link.textContent = 'With Palisar';
        paragraph.appendChild(link);
        document.body.appendChild(paragraph);
    }

    if (document.readyState === 'complete') append();
    else window.addEventListener('load', append, { once: true });
})();
