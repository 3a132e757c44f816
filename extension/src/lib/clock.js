// The local time of day the schedules read. Only the extension's test build moves it
// (test-config.json), so that the end-to-end tests can start a browser at 08:59.

let offsetMs = 0;

export function now() {
    return new Date(Date.now() + offsetMs);
}

// Makes the clock read the given time of day now, and run on from there.
export function setTimeOfDay(hour, minute, second = 0) {
    const real = new Date();
    const wanted = new Date(real);
    wanted.setHours(hour, minute, second, 0);
    offsetMs = wanted.getTime() - real.getTime();
}

export function setOffset(ms) {
    offsetMs = ms;
}

export function offset() {
    return offsetMs;
}
