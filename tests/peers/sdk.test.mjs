// The official TypeScript SDK's client drives `quorlane --mcp` over standard
// input and output, as coding agents do.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { SUPPORTED_PROTOCOL_VERSIONS, EmptyResultSchema, McpError } from '@modelcontextprotocol/sdk/types.js';
import { binary, closingLine, expectedTools, periodList, makeHome, removeHome } from './fixture.mjs';


let home;
before(() => {
  home = makeHome();
});
after(() => removeHome(home));

// Connects a client the way an agent does: the SDK passes on only HOME, PATH
// and a few more variables, so the XDG folders set here must not matter.
async function connect() {
  process.env.HOME = home;
  process.env.XDG_DATA_HOME = '/nonexistent/xdg-data';
  process.env.XDG_CONFIG_HOME = '/nonexistent/xdg-config';
  const transport = new StdioClientTransport({ command: binary, args: ['--mcp'], stderr: 'pipe' });
  const received = [];
  // Keep a copy of every message the server sends.
  let handler;
  Object.defineProperty(transport, 'onmessage', {
    configurable: true,
    get: () => handler,
    set: (fn) => {
      handler = fn && ((message, extra) => {
        received.push(message);
        fn(message, extra);
      });
    },
  });
  const client = new Client({ name: 'quorlane-peer-test', version: '1.0.0' });
  await client.connect(transport);
  const child = transport._process;
  assert.ok(child, 'the transport keeps its child process');
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return { client, transport, received, exited };
}

function text(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

test('connects, lists the tools, answers and exits 0 on close', async () => {
  const { client, received, exited } = await connect();

  const init = received.find((m) => m.id !== undefined && m.result?.protocolVersion);
  assert.ok(init, 'initialize was answered');
  assert.ok(SUPPORTED_PROTOCOL_VERSIONS.includes(init.result.protocolVersion), init.result.protocolVersion);
  assert.deepEqual(client.getServerVersion().name, 'Quorlane');
  assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
  assert.match(client.getInstructions(), /^Quorlane is the only source for this person's screen time/);

  const { tools } = await client.listTools();
  assert.deepEqual(tools, expectedTools);

  for (const [name, args] of [
    ['screen_time', { period: 'today' }],
    ['app_time', { period: 'last 7 days', app: 'Slack' }],
    ['hours', { period: 'yesterday' }],
    ['ai_usage', { period: 'this month' }],
    ['ai_usage', { period: 'this week', project: 'quorlane' }],
  ]) {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, false, name);
    const answer = text(result);
    assert.ok(answer.endsWith(`\n${closingLine}`), `${name}: ${answer}`);
    assert.ok(answer.length > closingLine.length + 1, name);
  }

  assert.deepEqual(await client.ping(), {});
  await client.close();
  assert.deepEqual(await exited, { code: 0, signal: null });
});

test('bad arguments are answered in the text, an unknown tool as an error', async () => {
  const { client, exited } = await connect();

  let result = await client.callTool({ name: 'screen_time', arguments: { period: 'tomorrow' } });
  assert.equal(result.isError, false);
  assert.equal(text(result), `"tomorrow" isn't a period Quorlane knows. Reason: ${periodList}.\n${closingLine}`);

  result = await client.callTool({ name: 'hours', arguments: { period: '2020-01-01..2025-01-01' } });
  assert.equal(result.isError, false);
  assert.match(text(result), /^That range is longer than a year\. Reason: ask for a shorter one\./);

  result = await client.callTool({ name: 'app_time', arguments: { period: 'today' } });
  assert.equal(result.isError, false);
  assert.equal(text(result), `Name the app or website.\n${closingLine}`);

  // A period of the wrong type reads as today.
  result = await client.callTool({ name: 'screen_time', arguments: { period: 7 } });
  assert.equal(result.isError, false);
  assert.ok(text(result).endsWith(closingLine));

  result = await client.callTool({ name: 'screen_tim', arguments: { period: 'today' } });
  assert.equal(result.isError, true);
  assert.equal(text(result), 'Quorlane has no tool named screen_tim.');

  await assert.rejects(client.request({ method: 'resources/templates/list' }, EmptyResultSchema), (error) => {
    assert.ok(error instanceof McpError);
    assert.equal(error.code, -32601);
    return true;
  });
  assert.deepEqual(await client.listResources(), { resources: [] });
  assert.deepEqual(await client.listPrompts(), { prompts: [] });

  await client.close();
  assert.deepEqual(await exited, { code: 0, signal: null });
});

test('a request over the line limit is refused with its id, so the client does not wait', async () => {
  const { client, exited } = await connect();

  // The SDK writes the id after the params, beyond the first 4 MiB.
  const app = 'x'.repeat(5 * 1024 * 1024);
  await assert.rejects(client.callTool({ name: 'app_time', arguments: { period: 'today', app } }), (error) => {
    assert.ok(error instanceof McpError);
    assert.equal(error.code, -32600);
    return true;
  });
  // The next request is served as usual.
  assert.deepEqual(await client.ping(), {});

  await client.close();
  assert.deepEqual(await exited, { code: 0, signal: null });
});

test('a request nested past a thousand levels is read as JSON.parse reads it', async () => {
  const { client, exited } = await connect();

  for (const levels of [1100, 2000]) {
    let deep = 1;
    for (let level = 0; level < levels; ++level) deep = [deep];
    const result = await client.callTool({ name: 'hours', arguments: { period: 'today', deep } });
    assert.equal(result.isError, false);
    assert.ok(text(result).endsWith(closingLine));
  }
  assert.deepEqual(await client.ping(), {});

  await client.close();
  assert.deepEqual(await exited, { code: 0, signal: null });
});
