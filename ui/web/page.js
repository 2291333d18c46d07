'use strict';
// The page's controls over the window's logic in WebAssembly (page.cpp). The logic keeps
// the state and decides; this script builds the controls from the window's tables, passes
// the user's events on, and shows what the logic tells it through Module.qzView.

var Module = (function () {
  const controlIds = new Map(); // control name -> id of the window's table
  const controlNames = [];
  const inputs = new Map(); // up-down id -> its <input>
  const valueLabelOf = new Map(); // value label id -> up-down id
  const dirtyImages = new Set();
  let chart = null;

  const api = () => Module;
  const text = (pointer) => (pointer ? api().UTF8ToString(pointer) : '');
  const element = (id) => document.getElementById(id);
  const idOf = (name) => controlIds.get(name);
  // "Maximalwert:" names its input "Maximalwert".
  const nameOfCaption = (caption) => caption.replace(/:$/, '').trim();
  // A menu caption without its access-key mark.
  const withoutMark = (caption) => caption.replace(/&(.)/g, '$1');

  // Every call into the logic: one event, then the images it changed are painted once.
  function run(action) {
    const result = action();
    if (dirtyImages.size > 0) {
      dirtyImages.clear();
      chart.paint();
    }
    return result;
  }

  // --- What the logic shows -----------------------------------------------------------
  const view = {
    setPosition(id, position) {
      const input = inputs.get(id);
      if (input && parseWhole(input.value) !== position) {
        input.value = String(position);
      }
    },
    setCaption(id, caption) {
      if (valueLabelOf.has(id)) {
        view.setPosition(valueLabelOf.get(id), Number(caption));
        return;
      }
      const name = controlNames[id];
      for (const shown of document.querySelectorAll(`[data-caption="${name}"]`)) {
        shown.textContent = caption;
      }
      if (name === 'lblP') {
        element('lblP').textContent = caption;
      }
    },
    setEnabled(id, enabled) {
      const button = element(controlNames[id]);
      if (button) {
        button.disabled = !enabled;
      }
    },
    showImage(id) {
      dirtyImages.add(id);
    },
    showInfo() {
      const dialog = element('frmInfo');
      if (!dialog.open) {
        dialog.showModal();
      }
    },
    saveExport(bytes) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/vnd.ms-excel' }));
      link.download = exportFileName(element('exportName').value);
      document.body.append(link);
      link.click();
      link.remove();
      // Revoked once the browser has taken the bytes.
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    },
    showError(message) {
      element('errorText').textContent = message.endsWith('.') ? message : message + '.';
      const box = element('errorBox');
      if (!box.open) {
        box.showModal();
      }
    },
  };

  // The name of the download: "Verteilung.xls" unless the user gives one; a name without an
  // extension gets ".xls"; characters no file system takes become "_".
  function exportFileName(given) {
    let name = given.trim().replace(/[\u0000-\u001f\u007f/\\:*?"<>|]/g, '_');
    name = name.replace(/^\.+/, '');
    if (name === '') {
      return 'Verteilung.xls';
    }
    return /\.[^.]+$/.test(name) ? name : name + '.xls';
  }

  // A whole number from an input's text, or null.
  function parseWhole(value) {
    if (!/^\s*[+-]?\d+\s*$/.test(value)) {
      return null;
    }
    return Number(value);
  }

  // --- Up-downs: a number field with a step button on either side ------------------------
  function buildUpDown(holder) {
    const id = idOf(holder.dataset.updown);
    const name = nameOfCaption(text(api()._qz_control_caption(idOf(holder.dataset.nameFrom))));
    const minimum = api()._qz_control_range(id, 0);
    const maximum = api()._qz_control_range(id, 1);

    const caption = document.createElement('label');
    caption.className = 'caption';
    caption.htmlFor = controlNames[id];
    caption.dataset.caption = holder.dataset.visible;
    caption.textContent = text(api()._qz_control_caption(idOf(holder.dataset.visible)));

    const input = document.createElement('input');
    input.type = 'number';
    input.id = controlNames[id];
    input.min = String(minimum);
    input.max = String(maximum);
    input.step = '1';
    input.inputMode = 'numeric';
    input.autocomplete = 'off';
    input.setAttribute('aria-label', name);
    input.value = String(api()._qz_control_range(id, 2));

    const down = stepButton(id, -1, '\u2212', `${name} verringern`);
    const up = stepButton(id, +1, '+', `${name} erhöhen`);

    // A whole number in range takes effect as it is typed; leaving the field puts back what
    // the control keeps (the nearest end for a number out of range, the old value for text).
    input.addEventListener('input', () => {
      const value = parseWhole(input.value);
      if (value !== null && value >= minimum && value <= maximum) {
        setByUser(id, value);
      }
    });
    input.addEventListener('change', () => {
      const value = parseWhole(input.value);
      const kept = value === null ? api()._qz_position(id) : setByUser(id, value);
      input.value = String(kept);
    });

    const field = document.createElement('span');
    field.className = 'field';
    field.append(down, input, up);
    holder.append(caption, field);
    inputs.set(id, input);
    valueLabelOf.set(api()._qz_control_value_label(id), id);
  }

  function setByUser(id, position) {
    return run(() => api()._qz_user_set_position(id, position));
  }

  // A step button steps once at once and, held, repeats at a steady rate, as the window's
  // up-down does. It takes no keyboard focus: the field's own arrow keys step there.
  function stepButton(id, direction, label, name) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'step';
    button.tabIndex = -1;
    button.textContent = label;
    button.setAttribute('aria-label', name);
    let timer = null;
    const step = () => setByUser(id, api()._qz_position(id) + direction);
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
    return button;
  }

  // --- The chart: the three images of the window composed on one canvas ----------------
  function buildChart() {
    const canvas = element('imgP');
    const images = ['imgP', 'imgcy', 'imgcx'].map((name) => {
      const id = idOf(name);
      const place = [0, 1, 2, 3].map((which) => api()._qz_control_place(id, which));
      return { id, x: place[0], y: place[1], width: place[2], height: place[3] };
    });
    // The canvas spans the images; their order is the window's stacking, lowest first.
    const left = Math.min(...images.map((image) => image.x));
    const top = Math.min(...images.map((image) => image.y));
    const width = Math.max(...images.map((image) => image.x + image.width)) - left;
    const height = Math.max(...images.map((image) => image.y + image.height)) - top;
    const [plot, ...strips] = images;
    const composed = new ImageData(width, height);
    const buffer = document.createElement('canvas');
    buffer.width = width;
    buffer.height = height;
    let scale = 1;

    // Every chart pixel is `scale` device pixels wide and high, a whole number, so the
    // picture stays sharp; at a ratio of 1 a chart pixel is one CSS pixel.
    function layOut() {
      const ratio = window.devicePixelRatio || 1;
      scale = Math.max(1, Math.floor(ratio + 1e-6));
      canvas.width = width * scale;
      canvas.height = height * scale;
      const cssPixel = scale / ratio;
      const box = element('chart');
      box.style.setProperty('--chart-pixel', String(cssPixel));
      canvas.style.width = `${(width * cssPixel).toFixed(4)}px`;
      canvas.style.height = `${(height * cssPixel).toFixed(4)}px`;
      canvas.style.left = `${((left - chartLeft) * cssPixel).toFixed(4)}px`;
      canvas.style.top = `${((top - chartTop) * cssPixel).toFixed(4)}px`;
      for (const label of box.querySelectorAll('[data-place]')) {
        const id = idOf(label.dataset.place);
        const x = api()._qz_control_place(id, 0) - chartLeft;
        const y = api()._qz_control_place(id, 1) - chartTop;
        label.style.top = `${(y * cssPixel).toFixed(4)}px`;
        if (label.classList.contains('right')) {
          // A right-aligned label keeps its right edge.
          const right = x + api()._qz_control_place(id, 2);
          label.style.left = 'auto';
          label.style.right = `${((boxWidth - right) * cssPixel).toFixed(4)}px`;
        } else {
          label.style.left = `${(x * cssPixel).toFixed(4)}px`;
        }
      }
      box.style.width = `${(boxWidth * cssPixel).toFixed(4)}px`;
      box.style.height = `${(boxHeight * cssPixel).toFixed(4)}px`;
      paint();
      window
        .matchMedia(`(resolution: ${ratio}dppx)`)
        .addEventListener('change', layOut, { once: true });
    }

    // The chart's box in the group box's coordinates: from the left edge to the right edge
    // of the labels and images, below the group box's caption.
    const chartLeft = 0;
    const chartTop = top;
    const groupWidth = api()._qz_control_place(idOf('GroupBox5'), 2);
    const boxWidth = groupWidth;
    const boxHeight = Math.max(
      ...['Label8', 'lbldiamax'].map((name) => {
        const id = idOf(name);
        return api()._qz_control_place(id, 1) + api()._qz_control_place(id, 3);
      }),
      top + height,
    ) - chartTop;

    function copy(image, transparent) {
      const pointer = api()._qz_image_pixels(image.id);
      if (!pointer) {
        return; // no bitmap yet: the window's background shows
      }
      const pixels = api().HEAPU32;
      const out = composed.data;
      const from = pointer >>> 2;
      for (let row = 0; row < image.height; ++row) {
        let at = ((image.y - top + row) * width + (image.x - left)) * 4;
        let pixel = from + row * image.width;
        for (let column = 0; column < image.width; ++column, ++pixel, at += 4) {
          const value = pixels[pixel];
          // A transparent image is not painted where it is white.
          if (!transparent || (value & 0xffffff) !== 0xffffff) {
            out[at] = (value >>> 16) & 0xff;
            out[at + 1] = (value >>> 8) & 0xff;
            out[at + 2] = value & 0xff;
            out[at + 3] = 0xff;
          }
        }
      }
    }

    function paint() {
      composed.data.fill(0);
      copy(plot, false);
      for (const strip of strips) {
        copy(strip, true);
      }
      buffer.getContext('2d').putImageData(composed, 0, 0);
      const context = canvas.getContext('2d');
      context.imageSmoothingEnabled = false;
      context.clearRect(0, 0, canvas.width, canvas.height);
      context.drawImage(buffer, 0, 0, canvas.width, canvas.height);
    }

    // The image under a point of the canvas: the topmost whose rectangle holds it.
    function imageAt(x, y) {
      for (let i = images.length - 1; i >= 0; --i) {
        const image = images[i];
        const ix = x + left - image.x;
        const iy = y + top - image.y;
        if (ix >= 0 && iy >= 0 && ix < image.width && iy < image.height) {
          return image;
        }
      }
      return null;
    }

    function canvasPoint(event) {
      const bounds = canvas.getBoundingClientRect();
      return {
        x: Math.floor(((event.clientX - bounds.left) * width) / bounds.width),
        y: Math.floor(((event.clientY - bounds.top) * height) / bounds.height),
      };
    }

    const moveTo = (x, y) => run(() => api()._qz_pointer(x, y));
    const toChart = (point) => ({ x: point.x + left - plot.x, y: point.y + top - plot.y });

    // The chart receives moves over itself where no strip lies above it, and every move
    // while it holds the pointer: a button pressed over it, or a finger put down on it.
    let holding = null;
    canvas.addEventListener('pointerdown', (event) => {
      const point = canvasPoint(event);
      if (imageAt(point.x, point.y) !== plot || (event.pointerType === 'mouse' && event.button !== 0)) {
        return;
      }
      holding = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
      if (event.pointerType !== 'mouse') {
        event.preventDefault();
        const at = toChart(point);
        moveTo(at.x, at.y);
      }
    });
    canvas.addEventListener('pointermove', (event) => {
      const point = canvasPoint(event);
      if (holding === event.pointerId || (holding === null && imageAt(point.x, point.y) === plot)) {
        const at = toChart(point);
        moveTo(at.x, at.y);
      }
    });
    const release = (event) => {
      if (holding === event.pointerId) {
        holding = null;
      }
    };
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);

    // From the keyboard the arrow keys move a pointer over the chart, one column or row a
    // press (ten with Page Up and Page Down), Home and End to its first and last column.
    const keyPointer = { x: 1, y: Math.floor(plot.height / 2) };
    canvas.addEventListener('keydown', (event) => {
      const lastColumn = plot.width - 1;
      const moves = {
        ArrowLeft: [-1, 0],
        ArrowRight: [1, 0],
        ArrowUp: [0, -1],
        ArrowDown: [0, 1],
        PageUp: [10, 0],
        PageDown: [-10, 0],
      };
      if (event.key in moves) {
        const [dx, dy] = moves[event.key];
        keyPointer.x = Math.min(lastColumn, Math.max(1, keyPointer.x + dx));
        keyPointer.y = Math.min(plot.height - 2, Math.max(0, keyPointer.y + dy));
      } else if (event.key === 'Home') {
        keyPointer.x = 1;
      } else if (event.key === 'End') {
        keyPointer.x = lastColumn;
      } else {
        return;
      }
      event.preventDefault();
      moveTo(keyPointer.x, keyPointer.y);
    });

    canvas.setAttribute('aria-label', text(api()._qz_control_caption(idOf('GroupBox5'))));
    layOut();
    return { paint, scale: () => scale, width, height };
  }

  // The chart's text alternative: the table of the last distribution. Its rows are kept and
  // only their values rewritten: building some hundred elements anew took most of a click.
  function showValues() {
    const rows = element('valueRows');
    const size = api()._qz_table_size();
    while (rows.rows.length > size) {
      rows.deleteRow(-1);
    }
    for (let k = rows.rows.length; k < size; ++k) {
      const row = rows.insertRow();
      const index = document.createElement('th');
      index.scope = 'row';
      index.textContent = String(k);
      row.append(index, document.createElement('td'));
    }
    for (let k = 0; k < size; ++k) {
      const value = rows.rows[k].cells[1];
      const entry = text(api()._qz_table_entry(k));
      if (value.textContent !== entry) {
        value.textContent = entry;
      }
    }
  }

  // --- Start: the controls from the window's tables, then the window is shown ------------
  function start() {
    const count = api()._qz_control_count();
    for (let id = 0; id < count; ++id) {
      const name = text(api()._qz_control_name(id));
      controlIds.set(name, id);
      controlNames[id] = name;
    }
    document.title = text(api()._qz_window_caption(0));
    for (const caption of document.querySelectorAll('[data-window-caption]')) {
      caption.textContent = text(api()._qz_window_caption(Number(caption.dataset.windowCaption)));
    }
    for (const holder of document.querySelectorAll('[data-updown]')) {
      buildUpDown(holder);
    }
    for (const shown of document.querySelectorAll('[data-caption]')) {
      if (controlIds.has(shown.dataset.caption)) {
        shown.textContent = text(api()._qz_control_caption(idOf(shown.dataset.caption)));
      }
    }
    element('lblP').textContent = text(api()._qz_control_caption(idOf('lblP')));
    for (const item of document.querySelectorAll('[data-menu]')) {
      const index = Number(item.dataset.menu);
      item.textContent = withoutMark(text(api()._qz_menu_caption(index)));
      item.addEventListener('click', () => run(() => api()._qz_menu(index)));
    }
    const info = element('infoLabels');
    for (let i = 0; i < api()._qz_info_count(); ++i) {
      const line = document.createElement('p');
      line.className = `info-${i}`;
      line.textContent = text(api()._qz_info_caption(i));
      info.append(line);
    }
    for (const close of document.querySelectorAll('[data-close]')) {
      close.addEventListener('click', () => close.closest('dialog').close());
    }
    for (const name of ['btncalc', 'btndraw']) {
      element(name).addEventListener('click', () => {
        run(() => api()._qz_button(idOf(name)));
        if (name === 'btndraw') {
          showValues();
        }
      });
    }
    chart = buildChart();
    window.addEventListener('languagechange', () => run(() => api()._qz_language_changed()));
    run(() => api()._qz_start());
    element('frmQZ').removeAttribute('aria-busy');
    document.documentElement.dataset.ready = 'true';
    // Once the page is shown: the first click would otherwise wait for the browser's
    // optimising compiler.
    setTimeout(() => {
      run(() => api()._qz_warm_up());
      document.documentElement.dataset.warm = 'true';
    }, 0);
  }

  return {
    qzView: view,
    onRuntimeInitialized: start,
    printErr: (message) => console.error(message),
  };
})();
