// SPDX-License-Identifier: MIT
// A lister of cue points through the npm package wavefile, a peer that
// bench/peers/run measures beside markpeek: node wavefile_cues.cjs FILE
// Loads the whole file, as wavefile does, and prints "id: position" for each
// point of its cue chunk (dwName, dwPosition), in the chunk's order.
const fs = require('fs');
const { WaveFile } = require('wavefile');

const wav = new WaveFile(fs.readFileSync(process.argv[2]));
const lines = wav.cue.points.map((p) => `${p.dwName}: ${p.dwPosition}\n`);
process.stdout.write(lines.join(''));
