// How the launch page looks under the user's colour-scheme and motion preferences, each in a
// browser started with those preferences.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { launchPage, withLeadingScripts } from '../support/web-assets.mjs';
import { fakeClock } from './support/fake-clock.mjs';
import { openBrowser } from '../support/browser.mjs';
import { waitFor } from '../support/webdriver.mjs';

const cases = [
  {
    name: 'light, with motion',
    preferences: { dark: false, reducedMotion: false },
    colours: { page: 'rgb(255, 255, 255)', text: 'rgb(11, 13, 18)', button: 'rgb(11, 13, 18)', buttonText: 'rgb(255, 255, 255)', glyph: 'rgb(163, 167, 177)' },
    spinnerTurn: '0.8s',
    shakes: true,
  },
  {
    name: 'dark, with reduced motion',
    preferences: { dark: true, reducedMotion: true },
    colours: { page: 'rgb(11, 13, 18)', text: 'rgb(242, 243, 245)', button: 'rgb(242, 243, 245)', buttonText: 'rgb(11, 13, 18)', glyph: 'rgb(93, 97, 107)' },
    spinnerTurn: '2.4s',
    shakes: false,
  },
];

for (const { name, preferences, colours, spinnerTurn, shakes } of cases) {
  test(`the page follows the system: ${name}`, async () => {
    const browser = await openBrowser(preferences);
    try {
      const { wd, standIn } = browser;
      standIn.probeMode = 'close';
      standIn.setLocalPage('/index.html', withLeadingScripts(launchPage, [fakeClock]));
      await wd.navigate(`${standIn.localOrigin}/index.html`);
      // What the page was given, apart from what it does with it: a preference that never
      // reached the engine fails here, by name.
      assert.deepEqual(await wd.execute(`return {
        dark: matchMedia('(prefers-color-scheme: dark)').matches,
        reducedMotion: matchMedia('(prefers-reduced-motion: reduce)').matches,
      }`), preferences, 'the preferences the page sees');
      const style = (selector, property) => wd.execute(
        'return getComputedStyle(document.querySelector(arguments[0]))[arguments[1]]', selector, property);
      assert.equal(await style('.spinner', 'animationDuration'), spinnerTurn);
      assert.equal(await style('.spinner', 'animationIterationCount'), 'infinite');

      await waitFor('the offline panel', () => wd.execute("return !document.getElementById('retry').disabled"));
      await wd.execute("document.getElementById('retry').click()");
      await waitFor('the manual attempt to fail', () => wd.execute(
        "return document.getElementById('offline').classList.contains('shake')"));
      assert.deepEqual({
        page: await style('body', 'backgroundColor'),
        text: await style('h1', 'color'),
        button: await style('#retry', 'backgroundColor'),
        buttonText: await style('#retry', 'color'),
        glyph: await style('.glyph', 'color'),
      }, colours);
      const shake = [await style('#offline', 'animationName'), await style('#offline', 'animationDuration')];
      if (shakes) {
        assert.notEqual(shake[0], 'none');
        assert.equal(shake[1], '0.32s');
      } else {
        assert.equal(shake[0], 'none');
      }
    } finally {
      await browser.close();
    }
  });
}
