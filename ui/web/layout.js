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
  }
  chartPixel();
  window.qzChartPixel = chartPixel;
})();
