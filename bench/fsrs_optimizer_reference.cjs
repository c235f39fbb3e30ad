// Runs the public reference FSRS optimiser (npm package fsrs-rs-nodejs) on a review log written by
// fsrs_optimizer_reference.py, one card per line "elapsed:grade ...", and prints on one line:
//   seconds <wall> cpu <process CPU seconds> weights <19 numbers>
// Every review made on a later day than the card's previous one is a training item, its history
// up to it included, as our optimiser scores them.
//
// usage: node fsrs_optimizer_reference.cjs <folder holding node_modules> <log.txt>
'use strict';
const fs = require('fs');
const path = require('path');

const [moduleDir, logPath] = process.argv.slice(2);
const { FSRS, FSRSItem, FSRSReview } = require(path.join(moduleDir, 'node_modules', 'fsrs-rs-nodejs'));

const items = [];
for (const line of fs.readFileSync(logPath, 'utf8').split('\n')) {
  if (!line.trim()) continue;
  const reviews = line.trim().split(/\s+/).map((pair) => pair.split(':').map(Number));
  const history = reviews.map(([t, g]) => new FSRSReview(g, Math.max(t, 0)));
  for (let k = 1; k < reviews.length; ++k) {
    if (reviews[k][0] > 0) items.push(new FSRSItem(history.slice(0, k + 1)));
  }
}

const cpuBefore = process.cpuUsage();
const began = process.hrtime.bigint();
new FSRS(null).computeParameters(items, true).then((weights) => {
  const seconds = Number(process.hrtime.bigint() - began) / 1e9;
  const cpu = process.cpuUsage(cpuBefore);
  const cpuSeconds = (cpu.user + cpu.system) / 1e6;
  console.log(`seconds ${seconds} cpu ${cpuSeconds} weights ${weights.slice(0, 19).join(' ')}`);
});
