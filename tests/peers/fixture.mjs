// A user's home folder as the MCP server finds it: the store under
// ~/.local/share/Quorlane and a Claude Code history under ~/.claude, made
// fresh for each test run.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const binary = process.argv[2] ?? process.env.QUORLANE_BINARY;
if (!binary) {
  throw new Error('usage: node <test> /path/to/quorlane');
}

export const closingLine =
  'Answer from this text only. If a number is missing, the reason is above: tell them that and stop.';

export const periodList =
  'today, yesterday, this week, last 7 days, last 30 days, this month, a day as YYYY-MM-DD, or a range as YYYY-MM-DD..YYYY-MM-DD';

// The four tool descriptors as a client must receive them.
export const expectedTools = JSON.parse(
  readFileSync(new URL('./expected-tools.json', import.meta.url), 'utf8').replaceAll('PERIODS', periodList),
);

// The environment a client passes on: HOME and the few variables MCP clients
// keep. XDG folders are pointed elsewhere in the test's own environment to
// show that the server does not need them.
export function clientEnvironment(home) {
  return { HOME: home, PATH: process.env.PATH ?? '/usr/bin:/bin', TZ: 'Europe/Berlin' };
}

function sql(file, statements) {
  execFileSync('sqlite3', [file, statements.join('\n')], { stdio: ['ignore', 'ignore', 'inherit'] });
}

function quote(text) {
  return `'${text.replaceAll("'", "''")}'`;
}

export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'quorlane-peers-'));
  // The server never makes the store: before the app's first start it
  // answers that nothing is recorded. The app's store, as its first start
  // leaves it, is made here; the server brings the rest of the schema.
  const first = spawnSync(binary, ['--mcp'], {
    input: '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"screen_time"}}\n',
    env: clientEnvironment(home),
    encoding: 'utf8',
  });
  if (first.status !== 0 || !first.stdout.includes('Quorlane has recorded nothing yet')) {
    throw new Error(`the server did not answer from an empty home: ${first.stdout} ${first.stderr}`);
  }
  const folder = join(home, '.local/share/Quorlane');
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const store = join(folder, 'quorlane.sqlite');
  sql(store, [
    'PRAGMA journal_mode = WAL;',
    "CREATE TABLE session (id INTEGER PRIMARY KEY, bundle_id TEXT NOT NULL, domain TEXT, start REAL NOT NULL, end REAL NOT NULL, source TEXT NOT NULL DEFAULT 'live', device TEXT NOT NULL DEFAULT 'mac');",
    'CREATE TABLE item (key TEXT PRIMARY KEY, name TEXT, category TEXT, hidden INTEGER NOT NULL DEFAULT 0);',
    'CREATE TABLE card (day TEXT PRIMARY KEY, number INTEGER NOT NULL, printed_at REAL, summary TEXT NOT NULL);',
    'CREATE TABLE budget (target TEXT PRIMARY KEY, minutes INTEGER NOT NULL);',
  ]);

  // Today and the day before: an hour in the terminal, forty minutes of a
  // web site, ten of chat.
  const now = Math.floor(Date.now() / 1000);
  const rows = [];
  for (const back of [0, 86400]) {
    const base = now - back - 3 * 3600;
    rows.push(`INSERT INTO session (bundle_id, domain, start, end) VALUES ('org.gnome.Terminal', NULL, ${base}, ${base + 3600});`);
    rows.push(`INSERT INTO session (bundle_id, domain, start, end) VALUES ('org.mozilla.firefox', 'github.com', ${base + 3600}, ${base + 6000});`);
    rows.push(`INSERT INTO session (bundle_id, domain, start, end) VALUES ('com.slack.Slack', NULL, ${base + 6000}, ${base + 6600});`);
  }
  sql(store, [
    'BEGIN;',
    ...rows,
    `INSERT OR REPLACE INTO item (key, name, category, hidden) VALUES ('org.gnome.Terminal', 'Terminal', 'make', 0);`,
    `INSERT OR REPLACE INTO item (key, name, category, hidden) VALUES ('github.com', 'github.com', 'make', 0);`,
    `INSERT OR REPLACE INTO item (key, name, category, hidden) VALUES ('com.slack.Slack', ${quote('Slack')}, 'talk', 0);`,
    `INSERT OR REPLACE INTO budget (target, minutes) VALUES ('com.slack.Slack', 30);`,
    'COMMIT;',
  ]);

  // One Claude Code conversation in a project, two requests this morning.
  const project = join(home, '.claude/projects/-home-user-code-quorlane');
  mkdirSync(project, { recursive: true });
  const at = (offset) => new Date((now - 2 * 3600 + offset) * 1000).toISOString();
  const line = (n, offset) =>
    JSON.stringify({
      type: 'assistant',
      timestamp: at(offset),
      requestId: `req_${n}`,
      cwd: '/home/user/code/quorlane',
      message: {
        id: `msg_${n}`,
        model: 'claude-sonnet-4-5-20250929',
        usage: { input_tokens: 1200, output_tokens: 300, cache_read_input_tokens: 5000, cache_creation_input_tokens: 0 },
      },
    });
  writeFileSync(join(project, '0b6f2c1e-2f7a-4f4e-9d55-3f1f2d0c9a11.jsonl'), `${line(1, 0)}\n${line(2, 240)}\n`);
  return home;
}

export function removeHome(home) {
  rmSync(home, { recursive: true, force: true });
}
