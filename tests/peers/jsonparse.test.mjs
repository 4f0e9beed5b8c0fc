// The agents' server against node's own JSON.parse, on generated request
// lines of the kinds a careless or hostile client writes: keys written twice
// (at any depth, the id, the method and the params among them), keys written
// with escapes, numbers no double holds, texts that look like the values the
// server puts in for such numbers while it reads, numbers JSON has not
// ("1.", ".5", "01", "-", "1e"), raw control characters inside strings,
// nesting around a thousand levels and far deeper, and bytes that are not
// UTF-8 (lone continuation bytes, overlong forms, surrogates, sequences cut
// short) in ids, method names and tool names. The property: a line's reply
// is what its reading by JSON.parse, after TextDecoder's decoding, implies.
// A line JSON.parse refuses gets one parse error with the id null; a line it
// reads as a request with an id gets exactly one answer, carrying that id
// and reading the params as JSON.parse does; every other line gets none; the
// server never stops answering. Every line it writes is read by JSON.parse.
// A few lines are longer than the longest line the server reads: those it
// reads by a scan of the raw text, which must find the id and the method
// JSON.parse finds, and they are answered with a refusal.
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

// Lines are written as byte strings: each character one byte (latin1), so
// that bytes that are not UTF-8 can be written where they are wanted.
const utf8 = (text) => Buffer.from(text, "utf8").toString("latin1");

// How likely a value is one JSON.parse refuses, for the line at hand.
let faultChance = 0;
const badNumbers = ["1.", ".5", "01", "-", "1e", "1e+", "-01", "1.e5", "+1", "-.5", "00", "0.", "1E", "0x10", "NaN"];
// Pieces of a string's text as bytes: plain, escaped, valid UTF-8 and every
// kind of sequence that is not UTF-8.
const textPieces = {
  plain: ["a", "ping", " ", "/", "x y"],
  escaped: ["\\ud800", "\\udc00", "\\ud83d\\ude00", "\\u00e9", "\\n", "\\u0000", "\\\\", '\\"', "\\/"],
  valid: [utf8("é"), utf8("€"), utf8("😀"), utf8("\u2028")],
  continuation: ["\x80", "\xbf", "\x80\x80"],
  overlong: ["\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xe0\x9f\xbf", "\xf0\x80\x80\x80", "\xf0\x8f\xbf\xbf"],
  surrogate: ["\xed\xa0\x80", "\xed\xbf\xbf", "\xed\xa0\xbd\xed\xb8\x80"],
  truncated: ["\xe2\x82", "\xf0\x9f\x98", "\xc3", "\xf0\x9f"],
  outOfRange: ["\xf4\x90\x80\x80", "\xf5\x80", "\xfe", "\xff"],
};
// Every control character but the line feed, which ends the line.
const controls = Array.from({ length: 32 }, (_, i) => String.fromCharCode(i)).filter((c) => c !== "\n");
// A string as written, its text drawn from the pieces above, and now and
// then a raw control character when the line is to hold faults.
function rawText(prefix = "") {
  const n = 1 + Math.floor(random() * 4);
  let text = prefix;
  for (let i = 0; i < n; ++i) {
    if (chance(faultChance)) text += pick(controls);
    else text += pick(pick(Object.values(textPieces)));
  }
  return '"' + text + '"';
}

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
  if (chance(faultChance)) return pick(badNumbers);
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
  if (r < 0.8) return pick(texts);
  if (r < 0.9) return rawText();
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
  pick([
    number,
    number,
    () => pick(texts),
    () => pick(standIns),
    () => "null",
    () => '"r-' + Math.floor(random() * 1e6) + '"',
    () => rawText(),
    () => rawText("r-"),
    () => "[" + rawText() + "," + number() + "]",
    () => "{" + rawText() + ":" + rawText() + "}",
    () => (chance(0.2) ? nested(pick([1020, 1021, 1022]), chance(0.5), rawText()) : value(1)),
  ])();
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
    () => rawText("ping"),
    () => rawText("notifications/"),
    () => rawText(),
  ]);
  return typeof chosen === "function" ? chosen() : chosen;
};
const params = () =>
  chance(0.8)
    ? object(1, ["name", "arguments", "a"], {
        name: () => (chance(0.5) ? pick(['"nope"', '"x"', '"zz"']) : chance(0.5) ? rawText() : value(2)),
        arguments: () => object(2, ["app", "b", "c"]),
      })
    : value(1);

// Values nested `levels` deep around `inner`, in arrays or in objects.
function nested(levels, objects, inner = "1") {
  return (objects ? '{"a":' : "[").repeat(levels) + inner + (objects ? "}" : "]").repeat(levels);
}

// The roads a line can take through the server: read whole, or refused for
// its length (with the error code of the answer to a request).
const padding = '"' + "x".repeat(4 * 1024 * 1024) + '"';

const lines = [];
for (let i = 0; i < count; ++i) {
  // Most lines are JSON; the others hold values JSON.parse refuses here and
  // there, and JSON.parse alone says which of them it reads after all.
  faultChance = chance(0.65) ? 0 : pick([0.02, 0.05, 0.15]);
  const special = { method, params };
  if (chance(0.9)) special.id = id;
  const r = random();
  const road = r < 0.0025 ? "long" : "whole";
  const names = ["jsonrpc", "id", "method", "params", "a"];
  if (road === "long") {
    // Its length alone decides: nothing in it JSON.parse refuses.
    faultChance = 0;
    names.push("z");
    special.z = () => padding;
  } else if (r < 0.1) {
    // The whole request nested 1,022, 1,023, 1,024 or 5,000 levels deep,
    // or some other depth up to 200,000, closed or (rarely) not.
    const depth = chance(0.8) ? pick([1022, 1023, 1024, 5000]) : 1000 + Math.floor(random() * (chance(0.9) ? 4000 : 200000));
    const objects = chance(0.5);
    names.push("z");
    special.z = () => {
      const text = nested(depth - 1, objects, value(3));
      return chance(0.03) ? text.slice(0, -1) : text;
    };
  }
  lines.push({ text: object(0, names, special), road });
}

// What the server should answer to a line, from JSON.parse's reading.
const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
const refused = Symbol("refused");
function expected(line) {
  let request;
  try {
    request = JSON.parse(decoder.decode(Buffer.from(line, "latin1")));
  } catch {
    return refused;
  }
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
  server.stdin.write(Buffer.from(lines[i].text + "\n", "latin1"));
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
let refusedLines = 0;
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
    if (request === refused) {
      ++refusedLines;
      assert.deepEqual(answers, [{ jsonrpc: "2.0", id: null, error: { code: -32700, message: "Parse error" } }]);
      continue;
    }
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
    if (road === "long") {
      assert.equal(reply.error?.code, -32600, "not the long line's error");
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
    if (++failures <= 10) console.error(`line ${i} (${road}): ${JSON.stringify(line.slice(0, 400))}\n  ${error.message}`);
  }
}
console.log(
  `${lines.length} lines, ${answered} answered as requests, ${refusedLines} refused by JSON.parse, ` +
    `${failures} wrong; server: ${status}`,
);
if (failures > 0 || status !== "ok" || at !== replies.length) process.exit(1);
