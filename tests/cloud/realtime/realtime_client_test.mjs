// Drives the reference realtime client against the fake realtime server and compares what it
// sends with what our client sent there before it: the handshake's path and query, the join
// frame and the heartbeat frame, member by member. The reference client must reach SUBSCRIBED
// and receive the injected row change. Exits 0 when every check holds, 1 otherwise.
// Arguments: the test server program, the folder holding the client's node_modules.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { stopChild } from '../../support/stop_child.mjs';

const [serverProgram, clientDir] = process.argv.slice(2);
const requireFromClient = createRequire(`${clientDir}/package.json`);
const { RealtimeClient } = requireFromClient('@supabase/realtime-js');
// Node before 22 has no WebSocket of its own: the client's own dependency serves as transport.
const WebSocket = requireFromClient('ws');

const frames = []; // { connection, frame }
const handshakes = []; // { connection, target, apikey }
let waiters = [];

function startServer() {
    const child = spawn(serverProgram, [], { stdio: ['ignore', 'pipe', 'inherit'] });
    return new Promise((resolve, reject) => {
        let buffer = '';
        child.on('error', reject);
        child.on('exit', (code) => reject(new Error(`server exited early (${code})`)));
        child.stdout.on('data', (chunk) => {
            buffer += chunk;
            let newline;
            while ((newline = buffer.indexOf('\n')) >= 0) {
                const line = buffer.slice(0, newline);
                buffer = buffer.slice(newline + 1);
                let match;
                if ((match = /^FRAME (\d+) (.*)$/.exec(line))) {
                    frames.push({ connection: Number(match[1]), frame: JSON.parse(match[2]) });
                } else if ((match = /^HANDSHAKE (\d+) (\S+) (\S+)$/.exec(line))) {
                    handshakes.push({ connection: Number(match[1]), target: match[2], apikey: match[3] });
                } else if ((match = /^PORT (\d+)$/.exec(line))) {
                    child.removeAllListeners('exit');
                    resolve({ child, port: Number(match[1]) });
                }
                waiters = waiters.filter((check) => !check());
            }
        });
    });
}

function until(what, check, ms = 30000) {
    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
        const test = () => {
            const value = check();
            if (value) {
                clearTimeout(timer);
                resolve(value);
                return true;
            }
            return false;
        };
        if (!test())
            waiters.push(test);
    });
}

function frameOf(connection, event) {
    return frames.find((f) => f.connection === connection && f.frame.event === event)?.frame;
}

// Member-by-member differences; refs only have to be decimal texts on both sides.
function differences(ours, theirs, path, out) {
    const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
    if (isObject(ours) && isObject(theirs)) {
        for (const key of new Set([...Object.keys(ours), ...Object.keys(theirs)])) {
            const where = path ? `${path}.${key}` : key;
            if (!(key in ours))
                out.push(`${where}: only the reference client sends it (${JSON.stringify(theirs[key])})`);
            else if (!(key in theirs))
                out.push(`${where}: only our client sends it (${JSON.stringify(ours[key])})`);
            else if ((key === 'ref' || key === 'join_ref') && !path)
                for (const [who, value] of [['ours', ours[key]], ['theirs', theirs[key]]]) {
                    if (!(typeof value === 'string' && /^\d+$/.test(value)))
                        out.push(`${where}: ${who} is not a decimal text (${JSON.stringify(value)})`);
                }
            else
                differences(ours[key], theirs[key], where, out);
        }
    } else if (Array.isArray(ours) && Array.isArray(theirs)) {
        if (ours.length !== theirs.length)
            out.push(`${path}: ${ours.length} entries against ${theirs.length}`);
        for (let i = 0; i < Math.min(ours.length, theirs.length); ++i)
            differences(ours[i], theirs[i], `${path}[${i}]`, out);
    } else if (JSON.stringify(ours) !== JSON.stringify(theirs)) {
        out.push(`${path}: ours ${JSON.stringify(ours)}, reference ${JSON.stringify(theirs)}`);
    }
    return out;
}

const { child, port } = await startServer();
let failed = false;
const fail = (message) => {
    console.error(`FAIL: ${message}`);
    failed = true;
};
let client;
try {
    client = new RealtimeClient(`ws://127.0.0.1:${port}/realtime/v1`, {
        params: { apikey: 'anon-key' },
        transport: WebSocket,
        heartbeatIntervalMs: 300,
        accessToken: async () => 'user-token',
    });
    // The token is fetched before the channel is made, as our client has it at hand when it joins
    // (the reference client otherwise races its asynchronous token provider against the join).
    await client.setAuth();
    let change;
    let status;
    const channel = client.channel('card_data_changes');
    channel.on('postgres_changes', { event: '*', schema: 'public', table: 'card_data' }, (payload) => {
        change = payload;
    });
    channel.subscribe((s, error) => {
        status = s;
        if (error)
            console.error(`reference subscribe: ${s} ${error.message}`);
    });
    const timeout = Date.now() + 30000;
    while ((status !== 'SUBSCRIBED' || !change || !frameOf(1, 'heartbeat')) && Date.now() < timeout)
        await new Promise((resolve) => setTimeout(resolve, 50));
    if (status !== 'SUBSCRIBED')
        fail(`the reference client did not subscribe (status ${status})`);
    if (!change)
        fail('the reference client did not receive the injected change');
    else if (change.eventType !== 'UPDATE' || change.new?.workspace_id !== 'ws-1')
        fail(`the injected change arrived altered: ${JSON.stringify(change)}`);
    await until('the reference heartbeat', () => frameOf(1, 'heartbeat'));

    const [ours, theirs] = [0, 1].map((c) => handshakes.find((h) => h.connection === c));
    if (ours.target !== theirs.target)
        fail(`handshake: ours ${ours.target}, reference ${theirs.target}`);
    if (ours.apikey !== 'anon-key')
        fail(`handshake: our apikey header is ${ours.apikey}`);
    if (theirs.apikey !== ours.apikey)
        console.log(`note: the reference client's apikey header is ${theirs.apikey} (ours ${ours.apikey})`);

    for (const event of ['phx_join', 'heartbeat']) {
        const found = differences(frameOf(0, event), frameOf(1, event), '', []);
        for (const difference of found)
            fail(`${event} ${difference}`);
        if (!found.length)
            console.log(`${event}: the same member by member`);
    }
    if (process.env.REALTIME_PEER_VERBOSE)
        for (const { connection, frame } of frames)
            console.log(connection, JSON.stringify(frame));
    const join = frameOf(0, 'phx_join');
    if (join.join_ref !== join.ref)
        fail(`our join's join_ref ${join.join_ref} is not its ref ${join.ref}`);
} catch (error) {
    fail(error.message);
} finally {
    await stopChild(child);
    try {
        client?.disconnect();
    } catch (error) {
        console.error(`reference disconnect: ${error.message}`);
    }
}
process.exit(failed ? 1 : 0);
