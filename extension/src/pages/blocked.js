// The page a refused top-level navigation shows in place of the address, with the texts of
// palisar-browser's block page: the address, why, and Back to the page before it.
// Its query: reason=banned|not-allowed|..., then url=ADDRESS (encoded when the webRequest
// listener sent it, as it stands when a declarativeNetRequest rule did).

function parameters() {
    const query = location.search.slice(1);
    const at = query.indexOf('url=');
    const head = at >= 0 ? query.slice(0, at) : query;
    let address = at >= 0 ? query.slice(at + 4) : '';
    if (/^https?%3A/i.test(address)) {
        try {
            address = decodeURIComponent(address);
        } catch {
            // shown as it came
        }
    }
    return { reason: new URLSearchParams(head).get('reason') ?? '', address };
}

// The host as the address names it, escapes decoded; '' for an address without one.
function hostOf(address) {
    try {
        const url = new URL(address);
        if (url.protocol !== 'http:' && url.protocol !== 'https:') return '';
        let host = url.hostname;
        if (host.startsWith('[')) host = host.slice(1, -1);
        return decodeURIComponent(host);
    } catch {
        return '';
    }
}

const { reason, address } = parameters();
const host = hostOf(address);
let sentence = 'This address was blocked by Palisar';
if (reason === 'banned' && host) sentence += `: ${host} is a banned site`;
else if (reason === 'not-allowed' && host) sentence += ': only allowed sites may be opened';
sentence += '.';
document.getElementById('address').textContent = address;
document.getElementById('reason').textContent = sentence;
const back = document.getElementById('back');
if (history.length < 2) back.disabled = true;
back.addEventListener('click', () => history.back());
