// The agents' server against node's own JSON.parse, on generated request
// lines of the kinds a careless or hostile client writes: keys written twice
// (at any depth, the id, the method and the params among them), keys written
// with escapes, numbers no double holds, and texts that look like the values
// the server puts in for such numbers while it reads. Every line that
// JSON.parse reads as a request with an id gets exactly one answer, carrying
// that id and reading the params as JSON.parse does; every other line gets
// none; the server never stops answering. Every line it writes is read by
// JSON.parse. Some lines hold a member nested deeper than the server's
// parser goes, and a few are longer than the longest line it reads: those
// it reads by a scan of the raw text, which must find the id and the method
// JSON.parse finds, and they are answered with a parse error or a refusal.
//
//   node jsonparse.test.mjs <quorlane binary> [lines]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";

const binary = process.argv[2];
const count = Number(process.argv[3] ?? 4000);

// A small seeded generator, so a failure is the same on every run.
let seed = 0x2545f491;
function random() {
  seed ^= seed << 13;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  return (seed >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];
const chance = (p) => random() < p;

const huge = ["1e400", "-1e999", "1E+400", "-1e400", "9".repeat(400), "-" + "7".repeat(330), "1.5e309"];
const tiny = ["1e-400", "-1e-999", "2e-324", "0.0e-9999"];
const plain = ["0", "-0", "1", "12", "12.0", "1e2", "-3.25", "9007199254740993", "123456789012345678901234"];
const standIns = [
  '"\\u0001infinity 0"',
  '"\\u0001-infinity 0"',
  '"\\u0001infinity 1"',
  '"\\u0001-infinity 1"',
  '"\\u0001"',
  '"\\u0001infinity"',
];
const texts = ['"a"', '""', '"ping"', '"x\\"y"', '"\\\\"', '"\\ud83d\\ude00"', '"caf\\u00e9"'];

function number() {
  const r = random();
  return r < 0.45 ? pick(huge) : r < 0.6 ? pick(tiny) : pick(plain);
}

// A key as written: sometimes with each letter, or just one, escaped.
function key(name) {
  if (name.length > 0 && chance(0.15)) {
    const at = Math.floor(random() * name.length);
    const escaped = "\\u" + name.charCodeAt(at).toString(16).padStart(4, "0");
    return '"' + name.slice(0, at) + escaped + name.slice(at + 1) + '"';
  }
  return '"' + name + '"';
}

function value(depth) {
  const r = random();
  if (depth < 3 && r < 0.15) return object(depth + 1, ["a", "b", "c"]);
  if (depth < 3 && r < 0.25) {
    const n = Math.floor(random() * 4);
    return "[" + Array.from({ length: n }, () => value(depth + 1)).join(",") + "]";
  }
  if (r < 0.6) return number();
  if (r < 0.72) return pick(standIns);
  if (r < 0.9) return pick(texts);
  return pick(["null", "true", "false"]);
}

// An object whose members are drawn from `names`, each written once, twice
// or three times, in any order.
function object(depth, names, special = {}) {
  const members = [];
  for (const name of names) {
    if (!(name in special) && chance(0.3)) continue;
    const times = chance(0.35) ? 2 + Math.floor(random() * 2) : 1;
    for (let i = 0; i < times; ++i) {
      const make = special[name] ?? (() => value(depth));
      members.push([name, make()]);
    }
  }
  for (let i = members.length - 1; i > 0; --i) {
    const j = Math.floor(random() * (i + 1));
    [members[i], members[j]] = [members[j], members[i]];
  }
  return "{" + members.map(([name, text]) => key(name) + ":" + text).join(",") + "}";
}

const id = () =>
  pick([number, number, () => pick(texts), () => pick(standIns), () => "null", () => '"r-' + Math.floor(random() * 1e6) + '"'])();
const method = () => {
  const chosen = pick([
    '"ping"',
    '"ping"',
    '"tools/call"',
    '"tools/list"',
    '"notifications/initialized"',
    '"\\u006eotifications/initialized"',
    '"notifications\\/cancelled"',
    '"p\\u0069ng"',
    '"nope"',
    number,
    "null",
  ]);
  return typeof chosen === "function" ? chosen() : chosen;
};
const params = () =>
  chance(0.8)
    ? object(1, ["name", "arguments", "a"], {
        name: () => (chance(0.7) ? pick(['"nope"', '"x"', '"zz"']) : value(2)),
        arguments: () => object(2, ["app", "b", "c"]),
      })
    : value(1);

// The roads a line can take through the server, and the error code of the
// answer to a request on each but the first.
const deep = "[".repeat(1100) + "]".repeat(1100);
const padding = '"' + "x".repeat(4 * 1024 * 1024) + '"';
const roadCodes = { deep: -32700, long: -32600 };

const lines = [];
for (let i = 0; i < count; ++i) {
  const special = { method, params };
  if (chance(0.9)) special.id = id;
  const r = random();
  const road = r < 0.08 ? "deep" : r < 0.0825 ? "long" : "whole";
  const names = ["jsonrpc", "id", "method", "params", "a"];
  if (road !== "whole") {
    names.push("z");
    special.z = () => (road === "deep" ? deep : padding);
  }
  lines.push({ text: object(0, names, special), road });
}

// What the server should answer to a line, from JSON.parse's reading.
function expected(line) {
  const request = JSON.parse(line);
  if (typeof request !== "object" || request === null || Array.isArray(request)) return null;
  if (typeof request.method !== "string" || request.method.startsWith("notifications/")) return null;
  if (request.id === undefined || request.id === null) return null;
  return request;
}

const home = mkdtempSync(join(tmpdir(), "quorlane-jsonparse-"));
const server = spawn(binary, ["--mcp"], {
  env: { HOME: home, PATH: process.env.PATH, TZ: "Europe/Berlin" },
  stdio: ["pipe", "pipe", "inherit"],
});
let output = "";
server.stdout.setEncoding("utf8");
server.stdout.on("data", (chunk) => (output += chunk));
// After each line a ping of our own, so each answer is known by its place.
for (let i = 0; i < lines.length; ++i) {
  server.stdin.write(lines[i].text + "\n");
  server.stdin.write('{"jsonrpc":"2.0","id":"mark-' + i + '","method":"ping"}\n');
}
server.stdin.end();

const status = await new Promise((resolve) => {
  const limit = setTimeout(() => {
    server.kill("SIGKILL");
    resolve("no end within 120 s");
  }, 120000);
  server.on("exit", (code, signal) => {
    clearTimeout(limit);
    resolve(code === 0 ? "ok" : `exit ${code ?? signal}`);
  });
});
rmSync(home, { recursive: true, force: true });

const replies = output.split("\n").filter((l) => l.length > 0).map((l) => JSON.parse(l));

// A value written with its keys in order, as a reply's id is compared: the
// server writes an object's keys sorted, and JSON has no infinity (both
// write it as null).
function canonical(value) {
  if (Array.isArray(value)) return "[" + value.map(canonical).join(",") + "]";
  if (typeof value === "object" && value !== null)
    return "{" + Object.keys(value).sort().map((k) => JSON.stringify(k) + ":" + canonical(value[k])).join(",") + "}";
  return JSON.stringify(value);
}

let at = 0;
let answered = 0;
let failures = 0;
for (let i = 0; i < lines.length; ++i) {
  const { text: line, road } = lines[i];
  // This line's answers: those before our own ping's.
  const answers = [];
  while (at < replies.length && replies[at].id !== "mark-" + i) answers.push(replies[at++]);
  const marked = at < replies.length;
  ++at;
  try {
    assert.ok(marked, "the server stopped answering");
    const request = expected(line);
    if (request === null) {
      assert.equal(answers.length, 0, "an answer to a line that is no request");
      continue;
    }
    assert.equal(answers.length, 1, "not one answer");
    ++answered;
    const reply = answers[0];
    assert.equal(reply.jsonrpc, "2.0");
    if (typeof request.id === "number") {
      assert.ok(Object.is(reply.id, request.id), `id ${JSON.stringify(reply.id)} for ${String(request.id)}`);
    } else {
      assert.equal(canonical(reply.id), canonical(request.id));
    }
    if (road !== "whole") {
      assert.equal(reply.error?.code, roadCodes[road], `not the ${road} line's error`);
    } else if (request.method === "ping") {
      assert.deepEqual(reply.result, {});
    } else if (request.method === "tools/list") {
      assert.ok(Array.isArray(reply.result.tools));
    } else if (request.method === "tools/call") {
      const p = request.params;
      const name = typeof p === "object" && p !== null && !Array.isArray(p) && typeof p.name === "string" ? p.name : "";
      assert.deepEqual(reply.result, {
        content: [{ type: "text", text: "Quorlane has no tool named " + name + "." }],
        isError: true,
      });
    } else {
      assert.equal(reply.error.code, -32601);
    }
  } catch (error) {
    if (++failures <= 10) console.error(`line ${i} (${road}): ${line.slice(0, 400)}\n  ${error.message}`);
  }
}
console.log(`${lines.length} lines, ${answered} answered as requests, ${failures} wrong; server: ${status}`);
if (failures > 0 || status !== "ok" || at !== replies.length) process.exit(1);
