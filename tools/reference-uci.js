// UCI on standard input and output for the WebAssembly build of the peer
// engine that thessik-soak takes as its reference for the fairy-knight
// variants (nightrider, knight + wazir, ferz, dabbaba, alfil), whose pieces
// Debian's native build cannot define. Install it outside the project:
//   npm install --prefix DIR fairy-stockfish-nnue.wasm@1.1.12
//   thessik-soak ... --reference-fairy "NODE_PATH=DIR/node_modules node tools/reference-uci.js"
// "setoption name VariantPath value FILE" reads FILE from the real file system.
globalThis.fetch = undefined;
const Stockfish = require("fairy-stockfish-nnue.wasm/stockfish.js");
const fs = require("fs");
const readline = require("readline");

(async () => {
  const sf = await Stockfish();
  sf.addMessageListener((line) => process.stdout.write(line + "\n"));
  const input = readline.createInterface({ input: process.stdin });
  input.on("line", (line) => {
    const path = line.match(/^setoption name VariantPath value (.*)$/);
    if (path) {
      sf.FS.writeFile("/variants.ini", fs.readFileSync(path[1]));
      sf.postMessage("setoption name VariantPath value /variants.ini");
    } else if (line.trim() === "quit") {
      sf.postMessage("quit");
      setTimeout(() => process.exit(0), 100);
    } else {
      sf.postMessage(line);
    }
  });
  input.on("close", () => setTimeout(() => process.exit(0), 100));
})();
