// The MCP Inspector's command-line mode lists and calls the tools of
// `quorlane --mcp`.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { binary, clientEnvironment, closingLine, expectedTools, periodList, makeHome, removeHome } from './fixture.mjs';

const inspector = fileURLToPath(new URL('./node_modules/.bin/mcp-inspector', import.meta.url));

let home;
before(() => {
  home = makeHome();
});
after(() => removeHome(home));

function inspect(...args) {
  return new Promise((resolve, reject) => {
    execFile(
      inspector,
      ['--cli', binary, '--mcp', ...args],
      { env: clientEnvironment(home), timeout: 60000 },
      (error, stdout, stderr) => {
        if (error) {
          reject(new Error(`${error.message}\n${stderr}`));
          return;
        }
        resolve(JSON.parse(stdout));
      },
    );
  });
}

test('lists the tools', async () => {
  const { tools } = await inspect('--method', 'tools/list');
  assert.deepEqual(tools, expectedTools);
});

test('calls each tool', async () => {
  for (const [name, args] of [
    ['screen_time', ['period=today']],
    ['app_time', ['period=last 30 days', 'app=Terminal']],
    ['hours', ['period=today']],
    ['ai_usage', ['period=last 7 days', 'project=quorlane']],
  ]) {
    const result = await inspect('--method', 'tools/call', '--tool-name', name, '--tool-arg', ...args);
    assert.equal(result.isError, false, name);
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, 'text');
    assert.ok(result.content[0].text.endsWith(`\n${closingLine}`), `${name}: ${result.content[0].text}`);
    // Every argument arrived: app_time did not miss its app.
    assert.doesNotMatch(result.content[0].text, /^Name the app or website\./);
  }
});

test('refuses a bad period and an unknown tool', async () => {
  let result = await inspect('--method', 'tools/call', '--tool-name', 'hours', '--tool-arg', 'period=next week');
  assert.equal(result.isError, false);
  assert.equal(result.content[0].text, `"next week" isn't a period Quorlane knows. Reason: ${periodList}.\n${closingLine}`);

  result = await inspect('--method', 'tools/call', '--tool-name', 'weather', '--tool-arg', 'period=today');
  assert.equal(result.isError, true);
  assert.equal(result.content[0].text, 'Quorlane has no tool named weather.');
});
