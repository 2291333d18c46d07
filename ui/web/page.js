'use strict';
// The page's thread: it handles the user's input and paints, nothing else. The window's
// logic runs in a worker (core.js over page.cpp); every event goes there in the order it
// came. The controls are the truth: each input shows at once (a step with its dice), and an
// answer of the worker never puts back what newer input has changed since. The controls are
// in the HTML from the start, as the window shows them first.

(function () {
  const element = (id) => document.getElementById(id);
  const root = document.documentElement;
  const upDowns = new Map(); // up-down name -> { input, minimum, maximum }
  const valueLabelOf = new Map(); // value label name -> up-down name
  const kept = new Map(); // up-down name -> its position as the user left it
  // up-down name -> the number of the last message that changed it: an answer to an older
  // one no longer says what the control shows.
  const changedBy = new Map();
  const stepPools = JSON.parse(element('frmQZ').dataset.stepPools);
  const firstStep = Number(element('udTS').dataset.min);
  const buttons = ['btncalc', 'btndraw'].map(element);

  // --- The worker and the order of events ----------------------------------------------
  const core = startCore();
  let sent = 0;
  let answered = 0;
  let commands = 0; // commands sent and not yet answered
  let idleWaiters = [];
  let lastTook = 0;

  function startCore() {
    // The site starts its worker from the page's head, so that the core loads and compiles
    // while the rest of the page arrives and is laid out; it says nothing until asked.
    if (window.qzEarlyCore) {
      return window.qzEarlyCore;
    }
    const source = element('coreSource');
    if (source) {
      // The one-file page carries the worker's script in itself.
      const blob = new Blob([source.textContent], { type: 'text/javascript' });
      return new Worker(URL.createObjectURL(blob));
    }
    return new Worker('core.js');
  }

  function send(message) {
    message.seq = ++sent;
    core.postMessage(message);
    return message.seq;
  }

  core.addEventListener('message', (event) => {
    const reply = event.data;
    // Not an answer: the warm-up (page.cpp) has ended.
    if (reply.type === 'warmed') {
      root.dataset.warm = 'true';
      return;
    }
    for (const update of reply.updates) {
      apply(update, reply.seq);
    }
    if (reply.chart) {
      chart.paint(reply.chart);
    }
    if (reply.table) {
      showValues(reply.table);
    }
    if (reply.readout) {
      chart.readout(reply.readout, reply.seq);
    }
    if (reply.type === 'button') {
      commands = Math.max(0, commands - 1);
      showBusy();
    }
    if (reply.type === 'start') {
      chart.place(reply.images);
      root.dataset.ready = 'true';
      // For the speed figures: the moment the page can answer a click.
      performance.mark('qz-ready');
    }
    answered = reply.seq;
    lastTook = reply.took;
    followFragment();
    if (answered === sent) {
      const waiting = idleWaiters;
      idleWaiters = [];
      for (const resolve of waiting) {
        resolve();
      }
    }
  });
  core.addEventListener('error', (event) => console.error(event.message));

  // Greyed while a command runs, as the window's buttons are; clicks given meanwhile still
  // count, in their order, as they did while the window was busy.
  function showBusy() {
    for (const button of buttons) {
      button.setAttribute('aria-disabled', commands > 0 ? 'true' : 'false');
    }
  }

  // --- What the core shows ---------------------------------------------------------------
  function apply([kind, name, value, extra], seq) {
    switch (kind) {
      case 'position':
        showPosition(name, value, seq);
        break;
      case 'caption':
        if (valueLabelOf.has(name)) {
          showPosition(valueLabelOf.get(name), Number(value), seq);
        } else if (name === 'lblP') {
          element('lblP').textContent = value;
        } else if (name === 'lbldiamax') {
          element('lbldiamax').textContent = value;
        }
        break;
      case 'enabled':
        break; // the page greys its buttons for the whole of a command (showBusy)
      case 'info': {
        const dialog = element('frmInfo');
        if (!dialog.open) {
          dialog.show();
        }
        dialog.querySelector('[data-close]').focus();
        break;
      }
      case 'save':
        saveExport(name, value);
        break;
      case 'error':
        showError(name);
        break;
      default:
        break;
    }
    void extra;
  }

  // The core's word on an up-down, unless the user has changed it since the message this
  // answers; a field being typed in keeps its text.
  function showPosition(name, position, seq) {
    if (!upDowns.has(name) || seq < (changedBy.get(name) || 0)) {
      return;
    }
    show(name, position);
  }

  function show(name, position) {
    const { input } = upDowns.get(name);
    const editing = document.activeElement === input && input.value !== String(kept.get(name));
    kept.set(name, position);
    if (!editing && input.value !== String(position)) {
      input.value = String(position);
    }
    input.setAttribute('aria-valuenow', String(position));
  }

  function saveExport(bytes, fileName) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/vnd.ms-excel' }));
    link.download = fileName;
    document.body.append(link);
    link.click();
    link.remove();
    // Revoked once the browser has taken the bytes.
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // The core's text as the error box shows it (window/front_end.h: ErrorBoxText).
  function showError(message) {
    element('errorText').textContent = message;
    const box = element('errorBox');
    if (!box.open) {
      box.showModal();
    }
  }

  // --- Up-downs: a field with a step button on either side -------------------------------
  // A typed whole number takes effect when the field is left (or Enter is pressed), at the
  // nearest end of the range when beyond it; anything else ("7.9", "1e2", "2,5", "abc")
  // puts back the value the field had.
  function wholeNumber(text) {
    const match = /^\s*([+-]?)(\d+)\s*$/.exec(text);
    if (!match) {
      return null;
    }
    // Compared as digits, not converted first: 4294967306 must not wrap to 10.
    const digits = match[2].replace(/^0+(?=\d)/, '');
    return { negative: match[1] === '-' && digits !== '0', digits };
  }

  function clampTyped(number, minimum, maximum) {
    if (number.negative) {
      return minimum;
    }
    if (number.digits.length > 6) {
      return maximum;
    }
    return Math.min(maximum, Math.max(minimum, Number(number.digits)));
  }

  // The user's new position: shown at once, and sent; the core, handling the messages in
  // their order, holds the same once it reaches this one. A changed step also shows its
  // pool in the dice, as the core sets them. An unchanged position fires no event in the
  // window, so nothing is sent.
  function setUpDown(name, position) {
    touched = true;
    if (position === kept.get(name)) {
      show(name, position);
      return;
    }
    show(name, position);
    const seq = send({ type: 'set', name, value: position });
    changedBy.set(name, seq);
    if (name === 'udTS') {
      stepPools[position - firstStep].forEach((count, i) => {
        show(dice[i], count);
        changedBy.set(dice[i], seq);
      });
    }
  }

  function commit(name) {
    const { input, minimum, maximum } = upDowns.get(name);
    const number = wholeNumber(input.value);
    if (number === null) {
      input.value = String(kept.get(name));
      return;
    }
    const position = clampTyped(number, minimum, maximum);
    input.value = String(position);
    setUpDown(name, position);
  }

  // One step from the position shown (a typed number counts first, as leaving the field
  // would), however many steps the core has yet to handle.
  function stepUpDown(name, direction) {
    const { input, minimum, maximum } = upDowns.get(name);
    if (input.value !== String(kept.get(name))) {
      commit(name);
    }
    const from = kept.get(name);
    setUpDown(name, Math.min(maximum, Math.max(minimum, from + direction)));
  }

  function bindUpDown(holder) {
    const name = holder.dataset.updown;
    const input = element(name);
    const upDown = {
      input,
      minimum: Number(input.dataset.min),
      maximum: Number(input.dataset.max),
    };
    upDowns.set(name, upDown);
    kept.set(name, Number(input.value));
    input.addEventListener('change', () => commit(name));
    input.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        commit(name);
      } else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
        event.preventDefault();
        stepUpDown(name, event.key === 'ArrowUp' ? 1 : -1);
      }
    });
    for (const button of holder.querySelectorAll('[data-step]')) {
      bindStepButton(button, name, Number(button.dataset.step));
    }
  }

  // A step button steps once at once and, held, repeats at a steady rate, as the window's
  // up-down does. It takes no keyboard focus: the field's own arrow keys step there.
  function bindStepButton(button, name, direction) {
    let timer = null;
    const step = () => stepUpDown(name, direction);
    const stop = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = null;
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) {
        return;
      }
      step();
      stop();
      timer = setTimeout(() => {
        timer = setInterval(step, 75);
      }, 400);
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) {
      button.addEventListener(end, stop);
    }
    // A click that no pointer made (a screen reader, a switch: detail 0) steps once; a
    // pointer's has stepped at its press.
    button.addEventListener('click', (event) => {
      if (event.detail === 0) {
        step();
      }
    });
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // --- The chart: the worker's composed pixels, each chart pixel a block of whole device
  // pixels (layout.js picks how many) ----------------------------------------------------
  const chart = (function () {
    const canvas = element('imgP');
    const box = element('chart');
    // The chart's size from the box's own style, not the computed one: asking for that at
    // the start would force a layout into the page's first task.
    const number = (name) => Number(box.style.getPropertyValue(name));
    const width = number('--canvas-w');
    const height = number('--canvas-h');
    // The plot (imgP) within the canvas, and the strips over it, as the core places them
    // (its first answer).
    let plot = { x: 0, y: 0, width: 0, height: 0 };
    let strips = [];
    function place(images) {
      [plot, ...strips] = images;
    }
    const context = canvas.getContext('2d');
    let buffer = null; // the chart's pixels, where a chart pixel is more than one device pixel
    let last = null;
    let scale = 1;

    let laidOut = false;
    function layOut() {
      laidOut = true;
      window.qzChartPixel();
      scale = Number(root.dataset.chartScale) || 1;
      const ratio = window.devicePixelRatio || 1;
      // The canvas's CSS size as layout.js set it, so no layout is forced to read it.
      const cssSize = (name, chartPixels) =>
        parseFloat(root.style.getPropertyValue(name)) || (chartPixels * scale) / ratio;
      const deviceWidth = Math.round(cssSize('--canvas-css-w', width) * ratio);
      const deviceHeight = Math.round(cssSize('--canvas-css-h', height) * ratio);
      if (canvas.width !== deviceWidth || canvas.height !== deviceHeight) {
        canvas.width = deviceWidth;
        canvas.height = deviceHeight;
      }
      // The browser paints the canvas snapped to whole device pixels, which its CSS size
      // (layout.js) makes exactly canvas.width of them.
      draw();
    }

    // One chart pixel one device pixel: the composed pixels are put as they are, once.
    // Larger, they go through a buffer and are drawn scaled, without smoothing.
    function draw() {
      context.imageSmoothingEnabled = false;
      if (!last) {
        context.clearRect(0, 0, canvas.width, canvas.height);
        return;
      }
      if (scale === 1) {
        if (canvas.width > last.width || canvas.height > last.height) {
          context.clearRect(0, 0, canvas.width, canvas.height);
        }
        context.putImageData(last, 0, 0);
        return;
      }
      if (!buffer) {
        buffer = document.createElement('canvas');
        buffer.width = width;
        buffer.height = height;
      }
      buffer.getContext('2d').putImageData(last, 0, 0);
      context.clearRect(0, 0, canvas.width, canvas.height);
      context.drawImage(buffer, 0, 0, width * scale, height * scale);
    }

    // The chart shown before goes back to the worker, which fills its buffer next time.
    function paint(picture) {
      const previous = last;
      last = new ImageData(picture.pixels, picture.width, picture.height);
      if (laidOut) {
        draw();
      } else {
        layOut();
      }
      if (previous) {
        core.postMessage({ type: 'spare', buffer: previous.data.buffer }, [previous.data.buffer]);
      }
    }

    // The image under a point of the canvas: the topmost whose rectangle holds it.
    function overPlot(x, y) {
      for (const strip of strips) {
        if (x >= strip.x && y >= strip.y && x < strip.x + strip.width && y < strip.y + strip.height) {
          return false;
        }
      }
      return x >= plot.x && y >= plot.y && x < plot.x + plot.width && y < plot.y + plot.height;
    }

    // A client point in chart pixels: device pixels of the canvas over the scale.
    function canvasPoint(event) {
      const bounds = canvas.getBoundingClientRect();
      return {
        x: Math.floor(((event.clientX - bounds.left) * canvas.width) / bounds.width / scale),
        y: Math.floor(((event.clientY - bounds.top) * canvas.height) / bounds.height / scale),
      };
    }

    const moveTo = (point) => send({ type: 'pointer', x: point.x - plot.x, y: point.y - plot.y });

    // The chart receives moves over itself where no strip lies above it, and every move
    // while it holds the pointer: a button pressed over it, or a finger put down on it.
    let holding = null;
    canvas.addEventListener('pointerdown', (event) => {
      const point = canvasPoint(event);
      if (!overPlot(point.x, point.y) || (event.pointerType === 'mouse' && event.button !== 0)) {
        return;
      }
      holding = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
      if (event.pointerType !== 'mouse') {
        event.preventDefault();
        moveTo(point);
      }
    });
    canvas.addEventListener('pointermove', (event) => {
      const point = canvasPoint(event);
      if (holding === event.pointerId || (holding === null && overPlot(point.x, point.y))) {
        moveTo(point);
      }
    });
    const release = (event) => {
      if (holding === event.pointerId) {
        holding = null;
      }
    };
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);

    // From the keyboard the chart is a slider over the table's entries: the arrow keys move
    // the readout one entry (Right and Up onwards), Page Up and Page Down ten, Home and End
    // to the first and the last. Keys pressed faster than the core answers each count.
    let entry = 0;
    let lastEntry = -1; // the table's last entry; -1 without a table
    let entrySent = 0; // the last key's message: answers before it do not move the slider back
    canvas.addEventListener('keydown', (event) => {
      const moves = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1, PageUp: 10, PageDown: -10 };
      let to;
      if (event.key in moves) {
        to = entry + moves[event.key];
      } else if (event.key === 'Home') {
        to = 0;
      } else if (event.key === 'End') {
        to = lastEntry;
      } else {
        return;
      }
      event.preventDefault();
      if (lastEntry < 0) {
        return;
      }
      entry = Math.min(lastEntry, Math.max(0, to));
      entrySent = send({ type: 'entry', entry });
    });

    // The entry under the readout, as the core tells it after a move or a new table: the
    // slider's value, which a screen reader speaks as the readout's text.
    function readout(at, seq) {
      lastEntry = at.last;
      if (seq >= entrySent) {
        entry = at.entry;
      }
      canvas.setAttribute('aria-valuemax', String(at.last));
      canvas.setAttribute('aria-valuenow', String(at.entry));
      canvas.setAttribute('aria-valuetext', at.text);
    }

    let ratio = window.devicePixelRatio || 1;
    const watchRatio = () => {
      window
        .matchMedia(`(resolution: ${ratio}dppx)`)
        .addEventListener('change', () => {
          ratio = window.devicePixelRatio || 1;
          layOut();
          watchRatio();
        }, { once: true });
    };
    watchRatio();
    window.addEventListener('resize', layOut);
    return { paint, layOut, laidOut: () => laidOut, place, scale: () => scale, readout };
  })();

  // The chart's text alternative: the table of the last distribution. Its rows are kept and
  // only their values rewritten.
  function showValues(texts) {
    const rows = element('valueRows');
    while (rows.rows.length > texts.length) {
      rows.deleteRow(-1);
    }
    for (let k = rows.rows.length; k < texts.length; ++k) {
      const row = rows.insertRow();
      const index = document.createElement('th');
      index.scope = 'row';
      index.textContent = String(k);
      row.append(index, document.createElement('td'));
    }
    texts.forEach((entry, k) => {
      const value = rows.rows[k].cells[1];
      if (value.textContent !== entry) {
        value.textContent = entry;
      }
    });
  }

  // --- A link that shares a pool: #ts=10&w=0,1,0,1,0,0&s=10&max=20 -----------------------
  const dice = ['udw4', 'udw6', 'udw8', 'udw10', 'udw12', 'udw20'];
  let fragmentShown = location.hash;
  let touched = false; // the fragment follows the controls once the user has changed one

  function fragmentOfControls() {
    return (
      `#ts=${kept.get('udTS')}&w=${dice.map((name) => kept.get(name)).join(',')}` +
      `&s=${kept.get('udS')}&max=${kept.get('udmax')}`
    );
  }

  function followFragment() {
    if (!touched || answered !== sent) {
      return;
    }
    const fragment = fragmentOfControls();
    if (fragment !== location.hash) {
      history.replaceState(history.state, '', fragment);
    }
    fragmentShown = location.hash;
  }

  // The address's values set through the same steps as the user's: the step first (it fills
  // the dice), then the dice, the threshold and the maximum. A value beyond its range goes
  // to the nearest end; anything malformed is passed over.
  function openFragment(hash) {
    const fields = new Map();
    for (const part of hash.replace(/^#/, '').split('&')) {
      const at = part.indexOf('=');
      if (at > 0) {
        // Percent-encoded as some apps pass links on ("w=0%2C1%2C0..."); a broken escape
        // leaves the value as it is, which then is passed over.
        let value = part.slice(at + 1);
        try {
          value = decodeURIComponent(value);
        } catch {
          // kept as given
        }
        fields.set(part.slice(0, at), value);
      }
    }
    const setTyped = (name, text) => {
      const number = wholeNumber(text);
      if (number === null) {
        return;
      }
      const { minimum, maximum, input } = upDowns.get(name);
      const position = clampTyped(number, minimum, maximum);
      input.value = String(position);
      setUpDown(name, position);
    };
    if (fields.has('ts')) {
      setTyped('udTS', fields.get('ts'));
    }
    if (fields.has('w')) {
      const counts = fields.get('w').split(',');
      if (counts.length === dice.length) {
        counts.forEach((count, i) => setTyped(dice[i], count));
      }
    }
    if (fields.has('s')) {
      setTyped('udS', fields.get('s'));
    }
    if (fields.has('max')) {
      setTyped('udmax', fields.get('max'));
    }
  }

  function share() {
    const url = location.href;
    const status = element('shareStatus');
    const button = element('share');
    if (navigator.share) {
      navigator.share({ title: document.title, url }).then(() => {
        status.textContent = button.dataset.shared;
      }, () => {});
      return;
    }
    const copied = () => {
      status.textContent = `${button.dataset.copied}: ${url}`;
    };
    const failed = () => {
      status.textContent = url;
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(url).then(copied, failed);
    } else {
      failed();
    }
  }

  // --- Start ------------------------------------------------------------------------------
  for (const holder of document.querySelectorAll('[data-updown]')) {
    bindUpDown(holder);
  }
  for (const [name, upDown] of upDowns) {
    void upDown;
    valueLabelOf.set(
      { udTS: 'lblTS', udS: 'lblS', udmax: 'lblmax', udw4: 'lblw4', udw6: 'lblw6', udw8: 'lblw8',
        udw10: 'lblw10', udw12: 'lblw12', udw20: 'lblw20' }[name],
      name,
    );
  }
  for (const name of ['btncalc', 'btndraw']) {
    element(name).addEventListener('click', () => {
      // A value typed and not yet committed counts first, as leaving the field would.
      const focused = document.activeElement;
      if (focused && upDowns.has(focused.id)) {
        commit(focused.id);
      }
      ++commands;
      showBusy();
      send({ type: 'button', name });
    });
  }
  for (const item of document.querySelectorAll('[data-menu]')) {
    item.addEventListener('click', () =>
      // The name as typed: the core makes the download's name of it.
      send({ type: 'menu', item: Number(item.dataset.menu), fileName: element('exportName').value }),
    );
  }
  element('share').addEventListener('click', share);
  for (const close of document.querySelectorAll('[data-close]')) {
    close.addEventListener('click', () => close.closest('dialog').close());
  }
  element('frmInfo').addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      element('frmInfo').close();
    }
  });
  // A fragment opened while the page is shown: its values, then the address anew from the
  // controls, also where it held nothing usable ("#foo") and so changed none of them.
  window.addEventListener('hashchange', () => {
    if (location.hash !== fragmentShown) {
      fragmentShown = location.hash;
      touched = true;
      openFragment(location.hash);
      followFragment();
    }
  });
  window.addEventListener('languagechange', () => send({ type: 'language', language: navigator.language }));

  // On a phone the menu's commands wait behind one button (page.css shows which).
  const menuButton = element('menuButton');
  menuButton.addEventListener('click', () => {
    const open = menuButton.getAttribute('aria-expanded') !== 'true';
    menuButton.setAttribute('aria-expanded', String(open));
    element('frmQZ').classList.toggle('menu-open', open);
  });

  // The strips' marks in the page's text colour, which stands out from the page's ground in
  // every scheme: dark on the light one, light on the dark one, the system's under forced
  // colours. Black, as in the window, on the light ground.
  let markColor = 0x000000;
  function followMarkColor() {
    const match = /rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(getComputedStyle(element('chart')).color);
    if (!match) {
      return;
    }
    const color = (Number(match[1]) << 16) | (Number(match[2]) << 8) | Number(match[3]);
    if (color !== markColor) {
      markColor = color;
      send({ type: 'marks', color });
    }
  }
  for (const query of ['(prefers-color-scheme: dark)', '(forced-colors: active)']) {
    window.matchMedia(query).addEventListener('change', followMarkColor);
  }

  send({ type: 'start', language: navigator.language });
  if (location.hash.length > 1) {
    touched = true;
    openFragment(location.hash);
  }
  send({ type: 'warm-up' });
  // The canvas's backing store is sized in the first frame, not in this task: reading the
  // layout here would add the whole page's first layout to it.
  requestAnimationFrame(() => {
    if (!chart.laidOut()) {
      chart.layOut();
    }
    followMarkColor();
  });

  // Served from a web host, the site keeps its files for offline use (sw.js); the one-file
  // page needs no such thing.
  if (!element('coreSource') && 'serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').then(offerUpdates, (error) => console.warn(error.message));
    });
  }

  // A new build waits until the user asks for it: one line with a button, and nothing
  // reloads by itself. The first install (no build controls the page yet) is no update.
  let reloading = false;
  function offerUpdates(registration) {
    const offer = (worker) => {
      if (!navigator.serviceWorker.controller) {
        return;
      }
      element('update').hidden = false;
      element('reload').onclick = () => {
        reloading = true;
        worker.postMessage({ type: 'take-over' });
      };
    };
    if (registration.waiting) {
      offer(registration.waiting);
    }
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker?.addEventListener('statechange', () => {
        if (worker.state === 'installed') {
          offer(worker);
        }
      });
    });
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (reloading) {
        location.reload();
      }
    });
  }

  // For tests and tools: the channel to the core, and a promise for the moment every event
  // sent has been answered.
  window.qzCore = {
    send,
    took: () => lastTook,
    idle: () => (answered === sent ? Promise.resolve() : new Promise((resolve) => idleWaiters.push(resolve))),
  };
})();
