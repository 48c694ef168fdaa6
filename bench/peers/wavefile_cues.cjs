// SPDX-License-Identifier: MIT
// A lister of cue points through the npm package wavefile, a peer that
// bench/peers/run measures beside markpeek: node wavefile_cues.cjs FILE
// Loads the whole file, as wavefile does, and prints "id: position" for each
// point of its cue chunk (dwName, dwPosition), in the chunk's order.
// wavefile reports a file it cannot read by throwing an error; the lister
// fails then (its message on stderr, status 1), with nothing listed. What
// node itself does when it runs out of memory (it aborts) is left as it
// is: that is a crash, not an answer of wavefile's.
const fs = require('fs');
const { WaveFile } = require('wavefile');

let lines;
try {
  const wav = new WaveFile(fs.readFileSync(process.argv[2]));
  lines = wav.cue.points.map((p) => `${p.dwName}: ${p.dwPosition}\n`);
} catch (error) {
  process.stderr.write(`wavefile_cues: ${error && error.message ? error.message : error}\n`);
  process.exit(1);
}
process.stdout.write(lines.join(''));
