// The core's worker: the window's logic in WebAssembly (page.cpp) off the page's thread. The
// page sends the user's events in the order they came; each is handled to its end, then
// what it changed goes back to the page in one message: the controls' new state, the
// chart's pixels, the table of values. So a click captures the controls as the events before
// it left them, however fast they came.
'use strict';

const queue = [];
let ready = false;
let controlIds = new Map();
let controlNames = [];
let images = null;
let updates = [];
let dirtyChart = false;
let exportName = '';
let markColor = 0x000000; // the strips' marks: the page's text colour (0xRRGGBB)

const text = (pointer) => (pointer ? Module.UTF8ToString(pointer) : '');
const idOf = (name) => (controlIds.has(name) ? controlIds.get(name) : -1);

Module.qzView = {
  setPosition(id, position) {
    updates.push(['position', controlNames[id], position]);
  },
  setCaption(id, caption) {
    updates.push(['caption', controlNames[id], caption]);
  },
  setEnabled(id, enabled) {
    updates.push(['enabled', controlNames[id], enabled]);
  },
  showImage() {
    dirtyChart = true;
  },
  showInfo() {
    updates.push(['info']);
  },
  exportName() {
    return exportName;
  },
  saveExport(bytes, name) {
    updates.push(['save', bytes, name]);
  },
  showError(message) {
    updates.push(['error', message]);
  },
};
Module.printErr = (message) => console.error(message);

// The chart's area as the window shows it (window/chart.h: the chart, then the strips' marks),
// transparent where no image has painted: the canvas's RGBA pixels.
function chartImages() {
  const list = ['imgP', 'imgcy', 'imgcx'].map((name) => {
    const id = idOf(name);
    const place = [0, 1, 2, 3].map((which) => Module._qz_control_place(id, which));
    return { id, x: place[0], y: place[1], width: place[2], height: place[3] };
  });
  const left = Math.min(...list.map((image) => image.x));
  const top = Math.min(...list.map((image) => image.y));
  const width = Math.max(...list.map((image) => image.x + image.width)) - left;
  const height = Math.max(...list.map((image) => image.y + image.height)) - top;
  return { list, left, top, width, height };
}

// The canvas's R, G, B, A bytes, composed by the core, copied out of its heap into a buffer
// that then moves to the page without another copy. The page hands each buffer back once a
// newer chart has replaced it: memory already touched, where a fresh buffer costs a page
// fault every 4 KiB, milliseconds a chart (most of a click's time in the worker).
const spareBuffers = [];
function composeChart() {
  const width = images.width;
  const height = images.height;
  const size = width * height * 4;
  const from = Module._qz_chart_rgba(markColor);
  let buffer = spareBuffers.pop();
  if (!buffer || buffer.byteLength !== size) {
    buffer = new ArrayBuffer(size);
  }
  const pixels = new Uint8ClampedArray(buffer);
  pixels.set(Module.HEAPU8.subarray(from, from + size));
  return { width, height, pixels };
}

// Where the readout stands in the table, for the chart's slider: the entry, the last one and
// the readout's text of it; null without a table.
function readout() {
  const entry = Module._qz_readout_entry();
  if (entry < 0) {
    return null;
  }
  return { entry, last: Module._qz_table_size() - 1, text: text(Module._qz_readout_text(entry)) };
}

function tableTexts() {
  const size = Module._qz_table_size();
  const texts = new Array(size);
  for (let k = 0; k < size; ++k) {
    texts[k] = text(Module._qz_table_entry(k));
  }
  return texts;
}

// The worker's navigator may keep another language than the page's: the page says which.
function useLanguage(language) {
  if (typeof language === 'string' && language !== '') {
    Object.defineProperty(self.navigator, 'language', { configurable: true, get: () => language });
  }
}

// A whole number the core takes as a 32-bit integer, so nothing wraps on the way.
const int32 = (value) => Math.max(-0x80000000, Math.min(0x7fffffff, Math.trunc(Number(value) || 0)));

function handle(message) {
  const started = performance.now();
  switch (message.type) {
    case 'start':
      useLanguage(message.language);
      Module._qz_start();
      break;
    case 'warm-up':
      warmUp(0);
      break;
    // The position the up-down keeps afterwards, also when it stayed: the page may have
    // shown a step that the core, further on, did not take.
    case 'set':
      updates.push(['position', message.name,
        Module._qz_user_set_position(idOf(message.name), int32(message.value))]);
      break;
    case 'step':
      updates.push(['position', message.name,
        Module._qz_user_step(idOf(message.name), int32(message.direction))]);
      break;
    case 'button':
      Module._qz_button(typeof message.id === 'number' ? int32(message.id) : idOf(message.name));
      break;
    case 'pointer':
      Module._qz_pointer(int32(message.x), int32(message.y));
      break;
    case 'entry':
      Module._qz_pointer_entry(int32(message.entry));
      break;
    case 'marks':
      markColor = int32(message.color) & 0xffffff;
      // Shown again where the strips have marks to show.
      dirtyChart = Module._qz_image_pixels(idOf('imgcy')) !== 0;
      break;
    case 'menu':
      exportName = String(message.fileName || '');
      Module._qz_menu(int32(message.item));
      break;
    case 'language':
      useLanguage(message.language);
      Module._qz_language_changed();
      break;
    default:
      break;
  }
  // How long the core took, for the speed figures.
  const reply = { seq: message.seq, type: message.type, updates, took: performance.now() - started };
  const transfer = [];
  if (dirtyChart) {
    reply.chart = composeChart();
    transfer.push(reply.chart.pixels.buffer);
  }
  if (message.type === 'start') {
    reply.images = images.list.map((image) => ({
      x: image.x - images.left,
      y: image.y - images.top,
      width: image.width,
      height: image.height,
    }));
  }
  if (message.type === 'button' && message.name === 'btndraw') {
    reply.table = tableTexts();
  }
  if (['pointer', 'entry', 'button', 'start'].includes(message.type)) {
    reply.readout = readout();
  }
  updates = [];
  dirtyChart = false;
  self.postMessage(reply, transfer);
}

// The warm-up's pieces (page.cpp), each on a timer of its own after the messages waiting;
// the page hears when the last is done.
function warmUp(piece) {
  setTimeout(() => {
    Module._qz_warm_up(piece);
    if (piece < 1) {
      warmUp(piece + 1);
    } else {
      self.postMessage({ type: 'warmed' });
    }
  }, 0);
}

function drain() {
  while (queue.length > 0) {
    handle(queue.shift());
  }
}

self.onmessage = (event) => {
  // A chart's buffer back from the page: no event of the user's, so no answer.
  if (event.data && event.data.type === 'spare') {
    if (spareBuffers.length < 2) {
      spareBuffers.push(event.data.buffer);
    }
    return;
  }
  queue.push(event.data);
  if (ready) {
    drain();
  }
};

Module.onRuntimeInitialized = () => {
  const count = Module._qz_control_count();
  controlIds = new Map();
  controlNames = [];
  for (let id = 0; id < count; ++id) {
    const name = text(Module._qz_control_name(id));
    controlIds.set(name, id);
    controlNames[id] = name;
  }
  images = chartImages();
  if (Module._qz_chart_area_size(0) !== images.width || Module._qz_chart_area_size(1) !== images.height) {
    console.error('the chart area and its images disagree');
  }
  ready = true;
  drain();
};
