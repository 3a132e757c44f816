// The toolbar button's page: what the extension filters by, and what it cannot.

const api = globalThis.browser ?? globalThis.chrome;

function add(term, value) {
    const facts = document.getElementById('facts');
    const dt = document.createElement('dt');
    dt.textContent = term;
    const dd = document.createElement('dd');
    dd.textContent = value;
    facts.append(dt, dd);
}

api.runtime.sendMessage({ type: 'status' }).then((s) => {
    if (!s) return;
    if (s.connection === 'unavailable' && !s.haveSettings) {
        add('Settings', `palisar-native-host cannot be reached: ${s.connectionError}`);
    } else if (!s.haveSettings) {
        add('Settings', 'waiting for palisar-native-host');
    } else if (s.loading) {
        add('Settings', 'being reloaded');
    } else if (!s.loaded) {
        add('Settings', `not loaded: ${s.error}`);
    } else {
        const mode = s.mode === 1 ? 'Only Allowed Sites' : s.mode === 0 ? 'Visual Mode' : `mode ${s.mode}`;
        add('Mode', mode);
        add('Sites', `${s.allowed} allowed, ${s.banned} banned (as the mode reads them)`);
        add('Filter', s.active ? 'active' : 'off by its schedule');
    }
    document.getElementById('unmanaged').hidden = s.blocking;
});
