// SPDX-License-Identifier: MIT
// Writes WAVE files with cue points through the npm package wavefile, as
// fixtures that an independent writer made: node make_wavefile.cjs DIR
// wavefile puts the cue chunk after the data, then a LIST "adtl" chunk.
const fs = require('fs');
const path = require('path');
const { WaveFile } = require('wavefile');

const rate = 8000;
function tone() {
  const samples = [];
  for (let n = 0; n < rate / 2; n++)
    samples.push(Math.round(3277 * Math.sin(2 * Math.PI * 440 * n / rate)));
  const wav = new WaveFile();
  wav.fromScratch(1, rate, '16', samples);
  return wav;
}

const dir = process.argv[2];

// setCuePoint numbers the points 1, 2, 3 in time order, whatever order they
// were added in; position is in milliseconds, dwPosition as given.
const labelled = tone();
labelled.setCuePoint({ position: 375, dwPosition: 3000, label: 'outro' });
labelled.setCuePoint({ position: 125, dwPosition: 1000, label: 'intro' });
labelled.setCuePoint({ position: 250, dwPosition: 2000, label: 'verse' });
fs.writeFileSync(path.join(dir, 'wavefile-labelled.wav'), labelled.toBuffer());

// The cue object written directly, for chosen ids and positions, including
// values whose top bit is set.
const chosen = tone();
chosen.cue = {
  chunkId: 'cue ',
  chunkSize: 4 + 24 * 3,
  dwCuePoints: 3,
  points: [
    { dwName: 7, dwPosition: 0, fccChunk: 'data', dwChunkStart: 0, dwBlockStart: 0, dwSampleOffset: 0 },
    { dwName: 42, dwPosition: 4000, fccChunk: 'data', dwChunkStart: 0, dwBlockStart: 0, dwSampleOffset: 3999 },
    { dwName: 4294967295, dwPosition: 2147483648, fccChunk: 'data', dwChunkStart: 0, dwBlockStart: 0, dwSampleOffset: 1 },
  ],
};
fs.writeFileSync(path.join(dir, 'wavefile-chosen-ids.wav'), chosen.toBuffer());
