// Whole device pixels for every chart pixel: the fewest that keep a chart pixel at least one
// CSS pixel (so the chart grows with the text at 150 %), or the most that still fit the
// screen's width. Runs before the first layout, and again when the ratio or width changes.
(function () {
  var root = document.documentElement;
  function chartPixel() {
    var ratio = window.devicePixelRatio || 1;
    var up = Math.max(1, Math.ceil(ratio - 1e-6));
    var down = Math.max(1, Math.floor(ratio + 1e-6));
    // The chart's group box and the page's margins around its chart pixels.
    var room = Math.min(root.clientWidth || window.innerWidth, 940) - 34;
    var scale = ({{chart-box-width}} * up) / ratio <= room ? up : down;
    root.style.setProperty('--chart-pixel', String(scale / ratio));
    root.dataset.chartScale = String(scale);
    // The canvas: the chart's pixels at that scale from its top-left corner, in a box of
    // whole device pixels that the layout's 1/64 CSS pixels hold exactly (at 1.5, an even
    // number of CSS pixels), so the browser copies it to the screen without resampling.
    [['--canvas-css-w', {{chart-width}}], ['--canvas-css-h', {{chart-height}}]].forEach(function (each) {
      var least = Math.ceil((each[1] * scale * 64) / ratio - 1e-6);
      var units = least;
      while (units < least + 512 && Math.abs(((units * ratio) / 64) % 1) > 1e-6 &&
             Math.abs(((units * ratio) / 64) % 1) < 1 - 1e-6) {
        ++units;
      }
      root.style.setProperty(each[0], units < least + 512 ? units / 64 + 'px' : (each[1] * scale) / ratio + 'px');
    });
  }
  chartPixel();
  window.qzChartPixel = chartPixel;
})();
