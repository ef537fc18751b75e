// One DOSBox-X session for tools/dos/run_dosbox_x.py, under Node, from the
// npm package "emulators" (DOSBox-X built to WebAssembly), headless:
//
//   node dosbox_x_session.js DIST CONFIG INPUT OUTPUT SECONDS
//
// DIST is the package's dist/ folder, CONFIG a DOSBox-X configuration whose
// [autoexec] section runs the cases, INPUT a folder whose files become the
// session's drive C:. The session ends when a line of the program's
// standard output reads FELDO-SESSION-END; then every file on C: is copied
// into OUTPUT, with what DOS wrote on standard output in OUTPUT/STDOUT.LOG
// (stdout.log is no name a DOS program can write). Exit status 0, or 124
// when the line did not come within SECONDS (STDOUT.LOG is written then
// too), or 1 when the session failed.
//
// A session keeps its memory after it ends: one process runs one session.

"use strict";

const fs = require("fs");
const path = require("path");

const END_LINE = /(^|\n)FELDO-SESSION-END\r?\n/;

// The package draws the screen into an ImageData, which Node lacks.
globalThis.ImageData = class ImageData {
  constructor(data, width, height) {
    this.data = data;
    this.width = width;
    this.height = height;
  }
};

function inputFiles(folder, prefix = "") {
  const files = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const name = prefix + entry.name;
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) {
      files.push(...inputFiles(full, name + "/"));
    } else {
      // Each file's bytes in an array of their own: the package sends an
      // array's whole underlying buffer, and a Buffer may share a pool.
      const bytes = fs.readFileSync(full);
      const contents = new Uint8Array(bytes.length);
      contents.set(bytes);
      files.push({ path: name, contents });
    }
  }
  return files;
}

// The paths of the files in the tree fsTree() gives, the package's own
// folder (.jsdos) left out.
function treeFiles(node, prefix = "") {
  const files = [];
  for (const child of node.nodes || []) {
    if (child.name.startsWith(".")) continue;
    if (child.nodes === null) {
      files.push(prefix + child.name);
    } else {
      files.push(...treeFiles(child, prefix + child.name + "/"));
    }
  }
  return files;
}

async function copyOut(session, output) {
  const tree = await session.fsTree();
  for (const name of treeFiles(tree)) {
    const bytes = await session.fsReadFile(name);
    const target = path.join(output, ...name.split("/"));
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, bytes);
  }
}

async function main() {
  const [dist, config, input, output, seconds] = process.argv.slice(2);
  require(path.join(path.resolve(dist), "emulators.js"));
  globalThis.emulators.pathPrefix = path.resolve(dist) + "/";
  fs.mkdirSync(output, { recursive: true });

  const stdout = [];
  const writeStdout = () => fs.writeFileSync(path.join(output, "STDOUT.LOG"), stdout.join(""));
  const timer = setTimeout(() => {
    writeStdout();
    process.exit(124);
  }, Number(seconds) * 1000);

  const session = await globalThis.emulators.dosboxXNode([
    fs.readFileSync(config, "latin1"),
    ...inputFiles(input),
  ]);
  const ended = new Promise((resolve) => {
    // Without a subscriber the package keeps every log line it is sent,
    // and a program that loops on an invalid instruction sends millions.
    session.events().onMessage(() => {});
    session.events().onStdout((text) => {
      stdout.push(text);
      if (END_LINE.test(stdout.join(""))) resolve();
    });
  });
  await ended;
  writeStdout();
  await copyOut(session, output);
  clearTimeout(timer);
  await session.exit();
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(`dosbox_x_session: ${error && error.stack ? error.stack : error}`);
    process.exit(1);
  },
);
