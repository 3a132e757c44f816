// The start-up password, as the filter's dialog asks it: "Please enter the password:",
// OK; a wrong one shows "Please Try Again" (titled "Invalid password") twice, and after the
// third every window closes. Escape closes the browser as the dialog's close box does.
// The typed text goes to palisar-native-host, which checks it with the stored form.

const api = globalThis.browser ?? globalThis.chrome;
const form = document.getElementById('dialog');
const input = document.getElementById('password');
const again = document.getElementById('again');
const againOk = document.getElementById('again-ok');

api.runtime.sendMessage({ type: 'lock-shown' });

form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const text = input.value;
    input.value = '';
    const answer = await api.runtime.sendMessage({ type: 'password', text });
    if (answer?.result === 'again') {
        form.hidden = true;
        again.hidden = false;
        againOk.focus();
    } else if (answer?.result === 'open') {
        document.body.textContent = '';
    }
});

againOk.addEventListener('click', () => {
    again.hidden = true;
    form.hidden = false;
    input.focus();
});

document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && again.hidden) api.runtime.sendMessage({ type: 'password-cancel' });
});
