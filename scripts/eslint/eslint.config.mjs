// ESLint's recommended rules over the project's JavaScript (scripts/check-eslint.sh), with
// the globals of the place each file runs in.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    // The page's scripts, run as classic scripts in the page.
    files: ['ui/web/page.js', 'ui/web/layout.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  {
    // The core's worker: emscripten's output around it defines Module.
    files: ['ui/web/core.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.worker, Module: 'writable' },
    },
  },
  {
    files: ['ui/web/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    files: ['bench/**/*.js'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
  {
    // node programs that also hand functions to the browser (puppeteer's evaluate).
    files: ['tests/web/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
