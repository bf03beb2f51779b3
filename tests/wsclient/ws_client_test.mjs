// Drives the local push server's WebSocket with the ws package: an ordinary push and list,
// a normal close, and a message over the size bound, which must end with the server's 1009
// close as the client sees it. Exits 0 when every check holds, 1 otherwise.
// Arguments: the test server program, the folder holding the client's node_modules.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { stopChild } from '../support/stop_child.mjs';

const [serverProgram, clientDir] = process.argv.slice(2);
const WebSocket = createRequire(`${clientDir}/package.json`)('ws');

function startServer() {
    const child = spawn(serverProgram, [], { stdio: ['ignore', 'pipe', 'inherit'] });
    return new Promise((resolve, reject) => {
        let output = '';
        child.on('error', reject);
        child.on('exit', (code) => reject(new Error(`server exited early (${code}): ${output}`)));
        child.stdout.on('data', (chunk) => {
            output += chunk;
            const match = /^PORT (\d+)$/m.exec(output);
            if (match) {
                child.removeAllListeners('exit');
                resolve({ child, port: Number(match[1]) });
            }
        });
    });
}

async function mcpTool(port, name, args) {
    const response = await fetch(`http://127.0.0.1:${port}/mcp`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'tools/call', params: { name, arguments: args } }),
    });
    const answer = await response.json();
    return JSON.parse(answer.result.content[0].text);
}

function connect(port) {
    const socket = new WebSocket(`ws://127.0.0.1:${port}/ws`);
    socket.errors = [];
    socket.on('error', (error) => socket.errors.push(error));
    socket.closed = new Promise((resolve) => socket.on('close', (code, reason) => resolve({ code, reason: String(reason) })));
    return new Promise((resolve, reject) => {
        socket.once('open', () => resolve(socket));
        socket.once('error', reject);
    });
}

function reply(socket, message) {
    return new Promise((resolve) => {
        socket.once('message', (data) => resolve(JSON.parse(String(data))));
        socket.send(JSON.stringify(message));
    });
}

const { child, port } = await startServer();
let failed = false;
try {
    assert.equal((await mcpTool(port, 'create_card', { name: 'Socket', identifier: 'socket' })).success, true);

    const socket = await connect(port);
    const pushed = await reply(socket, { action: 'push', card: 'socket', value: 42 });
    assert.equal(pushed.status, 'ok');
    assert.equal(pushed.card, 'socket');
    assert.match(pushed.timestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    assert.deepEqual(await reply(socket, { action: 'list' }), { cards: ['socket'] });
    assert.equal((await mcpTool(port, 'read_card', { card: 'socket' })).items[0].value, '42');
    socket.close(1000);
    assert.deepEqual(await socket.closed, { code: 1000, reason: '' });
    assert.deepEqual(socket.errors.map(String), []);

    // One byte over 16 MiB: the client reads the server's close, not a reset.
    const big = await connect(port);
    big.send('x'.repeat(16 * 1024 * 1024 + 1));
    assert.equal((await big.closed).code, 1009);
    console.log(`over-cap message closed with 1009; client errors: ${big.errors.map(String).join(', ') || 'none'}`);

    // The server still serves after that.
    const again = await connect(port);
    assert.equal((await reply(again, { action: 'subscribe' })).message, 'Subscriptions not yet implemented');
    again.close();
    await again.closed;
    console.log('ws client test passed');
} catch (error) {
    failed = true;
    console.error(error);
} finally {
    await stopChild(child);
}
process.exit(failed ? 1 : 0);
