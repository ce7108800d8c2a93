// The bridge's parts are the body of the one function core.js opens and ends, so each part
// uses what another declares.  Each part is linted as the build joins them (cmake/JoinScript.cmake,
// in the order shell/CMakeLists.txt lists them), and keeps the messages on its own lines, moved
// back to them: an undefined name or an unused one is found across the parts.
import fs from 'node:fs';
import path from 'node:path';

const repo = path.resolve(import.meta.dirname, '../..');
const bridgeDir = path.join(repo, 'shell/src/bridge');
const MARKER = '/*__TM_BRIDGE_PARTS__*/';

// The build substitutes its settings for @TM_...@ (cmake/EmbedAssets.cmake); some stand where
// a value goes (a list's items), not in a string.  A number of the same length is a value there,
// and text inside a string or a comment, so columns stay true.
export function withoutPlaceholders(text) {
  return text.replace(/@TM_[A-Z0-9_]+@/g, (name) => '0'.padEnd(name.length));
}

function buildOrder() {
  const cmake = fs.readFileSync(path.join(repo, 'shell/CMakeLists.txt'), 'utf8');
  const parts = [...cmake.matchAll(/src\/bridge\/([\w.]+\.js)"/g)].map((match) => match[1]);
  if (parts.length === 0) throw new Error('shell/CMakeLists.txt lists no part of the bridge');
  return parts;
}

const lineCount = (text) => text.split('\n').length - 1;

// Where each file's lines are in the joined script: [file, first joined line, its first own
// line, lines].  The frame's lines are in two runs, before and after the other parts.
function join(filename, text) {
  const order = buildOrder();
  const name = path.basename(filename);
  if (!order.includes(name)) throw new Error(`${name} is not among the bridge's parts in shell/CMakeLists.txt`);
  const read = (part) => (part === name ? text : fs.readFileSync(path.join(bridgeDir, part), 'utf8'));
  const [frame, ...parts] = order;
  const frameText = read(frame);
  const at = frameText.indexOf(MARKER);
  if (at < 0) throw new Error(`${frame} holds no ${MARKER}`);
  const lineStart = frameText.lastIndexOf('\n', at) + 1;
  const lineEnd = frameText.indexOf('\n', at) + 1;
  const head = frameText.slice(0, lineStart);
  const tail = frameText.slice(lineEnd);
  const runs = [[frame, 1, 1, lineCount(head)]];
  let joined = head;
  parts.forEach((part, i) => {
    if (i > 0) joined += '\n';
    const partText = read(part);
    runs.push([part, lineCount(joined) + 1, 1, lineCount(partText)]);
    joined += partText;
  });
  runs.push([frame, lineCount(joined) + 1, lineCount(head) + 2, lineCount(tail) + 1]);
  joined += tail;
  return { joined, runs: runs.filter(([file]) => file === name) };
}

const lastRuns = new Map();

export const joinedBridge = {
  meta: { name: 'joined-bridge' },
  supportsAutofix: false,
  preprocess(text, filename) {
    const { joined, runs } = join(filename, text);
    lastRuns.set(filename, runs);
    return [withoutPlaceholders(joined)];
  },
  postprocess(messageLists, filename) {
    const runs = lastRuns.get(filename);
    lastRuns.delete(filename);
    const own = (line) => runs.find(([, first, , lines]) => line >= first && line < first + lines);
    const kept = [];
    for (const message of messageLists.flat()) {
      const run = own(message.line);
      if (!run) continue;
      const shift = run[2] - run[1];
      const moved = { ...message, line: message.line + shift };
      if (moved.endLine !== undefined) moved.endLine += shift;
      // Their ranges are offsets into the joined script.
      delete moved.fix;
      delete moved.suggestions;
      kept.push(moved);
    }
    return kept;
  },
};

export const placeholders = {
  meta: { name: 'placeholders' },
  supportsAutofix: false,
  preprocess: (text) => [withoutPlaceholders(text)],
  postprocess: (messageLists) => messageLists.flat(),
};
