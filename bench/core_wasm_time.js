// The site's core (core.js over core.wasm, as a browser's worker runs it) under node, driven
// as window_reference drives the window room natively, so that scripts/bench-core.sh times
// the same events in both. The worker's surroundings are stood in for: a global self, no
// messages out, the WebAssembly handed over as bytes instead of fetched.
//
// Usage: node bench/core_wasm_time.js CORE_JS [--warm N] [--time N] EVENT...
//   set:NAME=VALUE  the user sets up-down NAME;  click:NAME  a click on btncalc or btndraw
// Prints the probability label's text; with --time, the median milliseconds of the last event
// repeated N times, after N' untimed repeats (--warm, 3) that let the engine optimise.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

function fail(message) {
  process.stderr.write(`core_wasm_time: ${message}\n`);
  process.exit(2);
}

const args = process.argv.slice(2);
const corePath = args.shift();
if (!corePath) {
  fail('usage: core_wasm_time.js CORE_JS [--warm N] [--time N] EVENT...');
}
let repeats = 0;
let warm = 3;
const events = [];
while (args.length > 0) {
  const argument = args.shift();
  if (argument === '--time' || argument === '--warm') {
    const count = Number.parseInt(args.shift(), 10);
    if (!Number.isInteger(count) || count < 0) {
      fail(`${argument} needs a count`);
    }
    if (argument === '--time') {
      repeats = count;
    } else {
      warm = count;
    }
  } else {
    const match = /^(set|click):([A-Za-z0-9]+)(?:=(-?\d+))?$/.exec(argument);
    if (!match || (match[1] === 'set') !== (match[3] !== undefined)) {
      fail(`no event: ${argument}`);
    }
    events.push({ kind: match[1], name: match[2], value: Number(match[3]) });
  }
}

const absolute = path.resolve(corePath);
const worker = {
  console,
  performance,
  WebAssembly,
  TextDecoder,
  setTimeout,
  clearTimeout,
  navigator: { language: 'de-DE' },
  location: { href: `file://${absolute}` },
  importScripts() {},
  postMessage() {},
  Module: { wasmBinary: fs.readFileSync(path.join(path.dirname(absolute), 'core.wasm')) },
};
worker.self = worker;
const context = vm.createContext(worker);
vm.runInContext(fs.readFileSync(absolute, 'utf8'), context, { filename: absolute });

const Module = worker.Module;
const startedUp = Module.onRuntimeInitialized;
Module.onRuntimeInitialized = () => {
  startedUp();
  run();
};

function run() {
  const ids = new Map();
  const count = Module._qz_control_count();
  for (let id = 0; id < count; ++id) {
    ids.set(Module.UTF8ToString(Module._qz_control_name(id)), id);
  }
  const idOf = (name) => {
    if (!ids.has(name)) {
      fail(`no control ${name}`);
    }
    return ids.get(name);
  };
  const lblP = idOf('lblP');
  let label = Module.UTF8ToString(Module._qz_control_caption(lblP));
  const shown = Module.qzView.setCaption;
  Module.qzView.setCaption = (id, caption) => {
    if (id === lblP) {
      label = caption;
    }
    shown(id, caption);
  };
  let failed = false;
  const shownError = Module.qzView.showError;
  Module.qzView.showError = (message) => {
    failed = true;
    process.stderr.write(`core_wasm_time: the core reports: ${message}\n`);
    shownError(message);
  };
  const fire = (event) =>
    event.kind === 'set'
      ? Module._qz_user_set_position(idOf(event.name), event.value)
      : Module._qz_button(idOf(event.name));

  Module._qz_start();
  for (const event of events) {
    fire(event);
  }
  const times = [];
  if (repeats > 0 && events.length > 0) {
    const last = events[events.length - 1];
    for (let i = 0; i < warm; ++i) {
      fire(last);
    }
    for (let i = 0; i < repeats; ++i) {
      const started = performance.now();
      fire(last);
      times.push(performance.now() - started);
    }
  }
  if (failed) {
    process.exit(2);
  }
  process.stdout.write(`${label}\n`);
  if (times.length > 0) {
    times.sort((a, b) => a - b);
    process.stdout.write(`${times[Math.floor(times.length / 2)].toFixed(4)}\n`);
  }
}
