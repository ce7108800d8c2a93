// ESLint over the JavaScript of the shell and of its tests: the bridge and the command
// channel's scripts run in pages as classic scripts; the harness (tests, benchmarks, scripts)
// runs in Node as ES modules.  Run from the repository's root (tests/lint/run.sh).
import js from '@eslint/js';
import globals from 'globals';
import { joinedBridge, placeholders } from './joined-bridge.mjs';

const pageScript = {
  ecmaVersion: 'latest',
  sourceType: 'script',
  globals: { ...globals.browser },
};

export default [
  { ignores: ['**/node_modules/**', 'build*/**', 'test-output/**', 'bench/results/**'] },
  js.configs.recommended,
  {
    rules: {
      // A copy without some keys is written as ({ dropped, ...kept }): the dropped names are
      // there to be left out.
      'no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },
  {
    files: ['shell/src/bridge/*.js'],
    languageOptions: pageScript,
    processor: joinedBridge,
  },
  {
    files: ['shell/src/platform/gtk/pages/*.js'],
    languageOptions: {
      ...pageScript,
      // The engine's message handlers, which the relay alone reaches, in the shell's world.
      globals: { ...globals.browser, webkit: 'readonly' },
    },
    processor: placeholders,
  },
  {
    files: ['tests/web/support/fake-clock.js'],
    languageOptions: pageScript,
  },
  {
    files: ['**/*.mjs'],
    languageOptions: {
      ecmaVersion: 'latest',
      sourceType: 'module',
      globals: { ...globals.node },
    },
  },
];
