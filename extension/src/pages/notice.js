// The filter's two messages that end the browser, with their texts and titles:
//   kind=config   "Config file for Palisar is invalid or not found", title "Errro" (as
//                 shipped), and why the settings did not load;
//   kind=stopped  "Internet Explorer is stopped", title "Palisar", with the error icon,
//                 when the browser's hours are over.
// OK closes every window.

const api = globalThis.browser ?? globalThis.chrome;
const query = new URLSearchParams(location.search);
const kind = query.get('kind');
const texts = {
    config: { title: 'Errro', text: 'Config file for Palisar is invalid or not found', icon: false },
    stopped: { title: 'Palisar', text: 'Internet Explorer is stopped', icon: true },
};
const notice = texts[kind] ?? texts.stopped;
document.title = notice.title;
document.getElementById('title').textContent = notice.title;
const text = document.getElementById('text');
text.textContent = notice.text;
if (notice.icon) text.classList.add('icon-error');
const detail = query.get('detail');
if (detail) {
    const element = document.getElementById('detail');
    element.textContent = detail;
    element.hidden = false;
}
document.getElementById('ok').addEventListener('click', () => {
    api.runtime.sendMessage({ type: 'notice-ok' });
});
