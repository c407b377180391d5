// Reads every game of a PGN file with chess.js, an independent PGN reader,
// in its strict mode (exact SAN). Usage: node pgn_check.js CHESSJS_DIR FILE
// Prints one line per game ("game 2: 41 half-moves 1-0") and exits 1 at
// the first game it cannot read or whose result marks disagree.
'use strict';
const fs = require('fs');
const path = require('path');
const { Chess } = require(path.resolve(process.argv[2], 'node_modules', 'chess.js'));

const text = fs.readFileSync(process.argv[3], 'utf8');
const games = text.split(/\n\s*\n(?=\[Event )/).map((g) => g.trim()).filter((g) => g !== '');
let failed = false;
games.forEach((game, i) => {
    const tag = (name) => {
        const m = game.match(new RegExp('\\[' + name + ' "([^"]*)"\\]'));
        return m ? m[1] : null;
    };
    if (tag('Variant') !== null) {
        console.log(`game ${i + 1}: variant ${tag('Variant')}, not read`);
        return;
    }
    const chess = new Chess();
    try {
        chess.loadPgn(game, { strict: true });
    } catch (e) {
        console.log(`game ${i + 1}: ${e.message}`);
        failed = true;
        return;
    }
    const moves = chess.history().length;
    const result = tag('Result');
    const marker = game.trim().split(/\s+/).pop();
    if (result !== marker || moves === 0) {
        console.log(`game ${i + 1}: result tag ${result}, marker ${marker}, ${moves} moves`);
        failed = true;
        return;
    }
    if (result === '1-0' || result === '0-1') {
        const mated = chess.isCheckmate();
        const reason = (game.match(/\{([^}]*)\}\s*\S+\s*$/) || [])[1] || '';
        if (/mates/.test(reason) && !mated) {
            console.log(`game ${i + 1}: "${reason}" but no mate on the board`);
            failed = true;
            return;
        }
    }
    console.log(`game ${i + 1}: ${moves} half-moves ${result}`);
});
console.log(`${games.length} games`);
process.exit(failed ? 1 : 0);
