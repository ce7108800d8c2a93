// The fake clock (fake-clock.js) as text, for the tests to put at the start of a page.
import fs from 'node:fs';

export const fakeClock = fs.readFileSync(new URL('./fake-clock.js', import.meta.url), 'utf8');
