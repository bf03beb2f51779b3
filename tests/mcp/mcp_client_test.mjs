// Drives the local push server with the official MCP client over Streamable HTTP: the
// handshake, ping, the tool list and every tool, and raw posts for what the client never
// sends by itself. Exits 0 when every check holds, 1 otherwise.
// Arguments: the test server program, the folder holding the client's node_modules.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { stopChild } from '../support/stop_child.mjs';

const [serverProgram, clientDir] = process.argv.slice(2);
const sdk = createRequire(`${clientDir}/package.json`);
const load = (name) => import(pathToFileURL(sdk.resolve(`@modelcontextprotocol/sdk/${name}`)).href);
const { Client } = await load('client/index.js');
const { StreamableHTTPClientTransport } = await load('client/streamableHttp.js');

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

// The tool's result object: the JSON inside its one text content.
function resultOf(result, isError = undefined) {
    assert.equal(result.isError, isError);
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, 'text');
    return JSON.parse(result.content[0].text);
}

// One raw JSON-RPC post: the status and the body text.
async function post(port, body) {
    const response = await fetch(`http://127.0.0.1:${port}/mcp`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Accept: 'application/json, text/event-stream' },
        body: JSON.stringify(body),
    });
    return { status: response.status, text: await response.text() };
}

const { child, port } = await startServer();
const errors = [];
let failed = false;
try {
    const client = new Client({ name: 'quillpane-test', version: '1.0.0' });
    client.onerror = (error) => errors.push(error);
    const transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`));
    await client.connect(transport);

    assert.deepEqual(client.getServerVersion(), { name: 'Quillpane', version: '1.0' });
    assert.deepEqual(client.getServerCapabilities(), { tools: {} });
    assert.deepEqual(await client.ping(), {});

    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((t) => t.name),
        ['list_cards', 'read_card', 'update_card', 'create_card', 'clear_card_data', 'upsert_card']);
    assert.deepEqual(tools[0].inputSchema, { type: 'object', properties: {} });

    const call = async (name, args) => resultOf(await client.callTool({ name, arguments: args }));
    // A tool's failure is flagged, its text unchanged.
    const fail = async (name, args) => resultOf(await client.callTool({ name, arguments: args }), true).error;

    const created = await call('create_card', { name: 'Deploys', identifier: 'deploys' });
    assert.equal(created.success, true);
    assert.match(created.id, /^[0-9A-F-]{36}$/);
    assert.deepEqual(await fail('create_card', { name: 'Again', identifier: 'deploys' }),
        { code: 'CARD_EXISTS', message: "Card with identifier 'deploys' already exists" });

    assert.deepEqual(await call('update_card', { card: 'deploys', value: '42', title: 'Count' }),
        { success: true, message: "Updated card 'deploys' successfully" });
    assert.equal((await call('update_card', {
        card: 'deploys',
        items: [{ title: 'Up', value: 'yes' }, { title: 'Load', type: 'number', value: 3 }],
        columns: 2,
    })).success, true);
    assert.equal((await fail('update_card', { card: 'weather', value: '1' })).code, 'CARD_NOT_FOUND');
    assert.deepEqual(await call('update_card', { card: 'deploys', notification: { title: 'Shipped', sound: 'default' } }),
        { success: true, message: "Notification sent for card 'deploys'" });

    const { cards } = await call('list_cards', {});
    const deploys = cards.find((c) => c.identifier === 'deploys');
    assert.deepEqual(deploys.items, [{ label: 'Up', value: 'yes' }, { label: 'Load', value: '3' }]);
    assert.equal(deploys.type, 'Push');
    assert.match(deploys.lastUpdated, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);

    const detail = await call('read_card', { card: 'DEPLOYS' });
    assert.equal(detail.columns, 2);
    assert.deepEqual(detail.items.map((i) => [i.label, i.type]), [['Up', 'text'], ['Load', 'number']]);
    const weather = await call('read_card', { card: 'weather' });
    assert.equal(weather.type, 'Remote API');
    assert.equal(weather.errorType, 'timeout');
    assert.deepEqual(await fail('read_card', { card: 'nothing' }),
        { code: 'CARD_NOT_FOUND', message: 'Card not found: nothing' });

    assert.equal((await call('upsert_card', { identifier: 'build-status' })).action, 'created');
    const upserted = await call('upsert_card', { identifier: 'build-status', defaultMenuBar: true });
    assert.equal(upserted.action, 'updated');
    assert.equal(upserted.message, "Updated card 'Build Status' with identifier 'build-status'");

    // A value answered over HTTP is what the next read sees, though it is applied later.
    for (const value of ['first', 'second']) {
        const pushed = await fetch(`http://127.0.0.1:${port}/push/deploys`, {
            method: 'POST',
            headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify({ value }),
        });
        assert.equal(pushed.status, 200);
        await pushed.text();
        assert.deepEqual((await call('read_card', { card: 'deploys' })).items.map((i) => i.value), [value]);
    }

    assert.equal((await call('clear_card_data', { card: 'deploys' })).success, true);
    assert.equal((await call('read_card', { card: 'deploys' })).status, 'awaiting data');

    // Argument and tool-name failures are JSON-RPC errors, which the client raises.
    await assert.rejects(client.callTool({ name: 'delete_card', arguments: {} }), (error) => {
        assert.equal(error.code, -32601);
        assert.match(error.message, /Tool not found: delete_card/);
        return true;
    });
    await assert.rejects(client.callTool({ name: 'update_card', arguments: { card: 'deploys', value: 42 } }),
        (error) => error.code === -32602);

    // What the client does not send by itself: notifications and responses get 202 and no
    // body; a malformed request's error carries its id.
    for (const message of [
        { jsonrpc: '2.0', method: 'notifications/cancelled', params: { requestId: 1, reason: 'user' } },
        { jsonrpc: '2.0', method: 'notifications/roots/list_changed' },
        { jsonrpc: '2.0', id: 'server-1', result: {} },
    ]) {
        assert.deepEqual(await post(port, message), { status: 202, text: '' }, JSON.stringify(message));
    }
    const malformed = await post(port, { jsonrpc: '2.0', id: 9, method: 'tools/call', params: [] });
    assert.equal(malformed.status, 200);
    const answer = JSON.parse(malformed.text);
    assert.equal(answer.id, 9);
    assert.equal(answer.error.code, -32600);
    assert.match(answer.error.message, /^Invalid JSON: /);

    await client.close();
    assert.deepEqual(errors.map(String), []);
    console.log('MCP client test passed');
} catch (error) {
    failed = true;
    console.error(error);
} finally {
    await stopChild(child);
}
process.exit(failed ? 1 : 0);
