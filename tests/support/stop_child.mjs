// Ends a test server with SIGTERM and waits (10 s at most) until it has exited, so whatever it
// writes on its way out (a sanitizer's leak report) is written before the test checks for it.
export async function stopChild(child) {
    const ended = () => child.exitCode !== null || child.signalCode !== null;
    if (ended())
        return;
    child.kill('SIGTERM');
    for (let waited = 0; !ended() && waited < 10000; waited += 20)
        await new Promise((resolve) => setTimeout(resolve, 20));
}
