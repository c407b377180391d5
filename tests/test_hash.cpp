// Hash keys, their incremental update, and the table's probe and store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/position.h"
#include "board_position.h"
#include "console/display.h"
#include "engine/game.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/search.h"
#include "settings/settings.h"

namespace {

// Checks that keys carried along move by move equal keys computed from the whole board, and that
// table entries come back, are replaced or are turned away by the right rules. The table is
// expensive to build and shared: this function makes it when compa is null, from seed 1, and the
// fixtures reset its state before each test. A test loads a position, plays moves with a small
// move maker that advances ply and turns wh_bl, then stores and probes at the ply reached. Tests
// that release the table leave compa null or allocate again, so the next set-up finds a usable
// one.
void ensure_table() {
    if (compa != nullptr) return;
    rnd_seed = 1;
    testing::internal::CaptureStdout();
    allocate_hash();
    testing::internal::GetCapturedStdout();
}

// Counts overlapping matches too, since the search resumes one character after the last hit: "aa"
// occurs twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Shared set-up and helpers. The engine keeps its state in globals, so whatever one test changes
// must be put back here before the next runs.
class HashTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board();
        reset_settings();
        reset_movegen();
        // Must precede reset_hash, which may be the first call of the run to need an allocated
        // table.
        ensure_table();
        reset_hash();
        ply = 0;
        iteration = 1;
        mpc = 0;
        tv_nodes = 0;
        make_move_status = 0;
        make2_move_status = 0;
        // Marks that no explicit score is waiting; store_hash then takes the score from mms or
        // best_score instead.
        scoretohash = NO_SCORE_TO_HASH;
        plus3 = 0;
        for (int i = 0; i < MAXPLY; i++) {
            is_this_a_sel_ply[i] = 0;
            sel_delay[i] = 0;
        }
    }

    // The probe judges stored moves by the direction table, which the
    // shared set-up builds with the position.
    static void load(const char* position) {
        load_position(position);
        // Gives ply 0 its keys. The moves played afterwards start from these values, so a load
        // without them would make each later comparison fail.
        root_keys();
    }

    // Full keys of the position at `ply` with the callers' inverted side.
    static void full_keys() {
        // The side is negated for the call and turned back at once, because calculate_hashkey
        // expects wh_bl as it stands after a move has been made. The result is left in uli_idx,
        // uli_idx2 and uli_id; p[ply] is for the caller to fill or compare.
        wh_bl = static_cast<int8_t>(-wh_bl);
        calculate_hashkey();
        wh_bl = static_cast<int8_t>(-wh_bl);
    }
    static void root_keys() {
        full_keys();
        p[ply].idx = uli_idx;
        p[ply].idx2 = uli_idx2;
        p[ply].id = uli_id;
    }

    // Plays a move at `ply` the way the move maker does, keys included.
    // `promoted` is the new man's code for a promotion, else 0.
    static void play(int8_t from, int8_t to, int8_t promoted = 0) {
        // Moves one ply down: the child record begins as a copy of the parent's, and the running
        // keys are then corrected for each thing the move changes. Nothing is checked for
        // legality, and ply and wh_bl stay advanced when it returns.
        int8_t parent = ply, child = static_cast<int8_t>(ply + 1);
        int8_t side = wh_bl;
        p[child] = p[parent];
        hashkey_start_move(parent);
        int8_t piece = sq[from];
        // Takes the mover out under its old code; the matching call near the end puts it in under
        // its new one. For a promotion the two codes differ, so neither call may use the other's.
        hashkey_man(from, piece);
        p[child].ep_square = 0;
        if (piece == 2 * side) {
            int step = to - from;
            // A pawn step that is not straight and lands on an empty square must be en passant.
            // For d4xe3, 54 to 45, the step is -9 and the side -1, so the captured pawn stands on
            // 45 + 10 = 55.
            if (step != 10 * side && step != 20 * side && sq[to] == EMPTY) {  // en passant
                int8_t gone = static_cast<int8_t>(to - 10 * side);
                hashkey_man(gone, sq[gone]);
                delete_pili(gone, sq[gone]);
                sq[gone] = EMPTY;
            }
            // The square is recorded just when an enemy pawn stands beside the arrival square, so
            // that positions without a possible capture get the same keys. After e2-e4 with a
            // black pawn on d4 it is 35 + 10 = 45.
            if (step == 20 * side && (sq[to - 1] == -2 * side || sq[to + 1] == -2 * side))
                p[child].ep_square = static_cast<int8_t>(from + 10 * side);
        }
        // The parent's en passant word leaves the keys and the child's enters. Leaving out the
        // first half would keep an expired right in the keys for the rest of the line.
        if (p[parent].ep_square != 0) hashkey_ep(p[parent].ep_square);
        if (p[child].ep_square != 0) hashkey_ep(p[child].ep_square);
        PlyRecord& r = p[child];
        // A right goes when the king or rook leaves its home square, and also when something
        // arrives on the rook's corner: b7xa8 has to end Black's long castling although no black
        // man moved.
        if (from == 25 || from == 28 || to == 28) r.castle_w_short = 0;
        if (from == 95 || from == 98 || to == 98) r.castle_b_short = 0;
        if (from == 21 || from == 25 || to == 21) r.castle_w_long = 0;
        if (from == 91 || from == 95 || to == 91) r.castle_b_long = 0;
        hashkey_castling(parent, child);
        // The captured man must leave the keys and its piece list while sq[to] still holds it,
        // before the mover overwrites the square.
        if (is_man(sq[to])) {
            hashkey_man(to, sq[to]);
            delete_pili(to, sq[to]);
        }
        if (promoted != 0) {
            delete_pili(from, piece);
            piece = static_cast<int8_t>(promoted * side);
            add_pili(to, piece);
        } else {
            change_pili(from, to, piece);
        }
        sq[to] = piece;
        sq[from] = EMPTY;
        hashkey_man(to, piece);
        // A king step of two squares is castling. For 95 to 97 the rook goes from 98 to 96; for a
        // long castling 25 to 23 it goes from 21 to 24. change_castle_pili also updates the
        // running keys, so this has to come before hashkey_store.
        if (piece * side == KING && (to - from == 2 || from - to == 2)) {  // the rook's part
            int8_t corner = static_cast<int8_t>(to > from ? to + 1 : to - 2);
            int8_t next = static_cast<int8_t>(to > from ? to - 1 : to + 1);
            sq[next] = sq[corner];
            sq[corner] = EMPTY;
            change_castle_pili(corner, next, sq[next]);
        }
        hashkey_store(child);
        ply = child;
        wh_bl = static_cast<int8_t>(-side);
    }

    static void expect_keys_match_full(const char* what) {
        // Recomputes the keys from the board into the uli variables and leaves the carried ones in
        // p[ply] alone, so the two ways of reaching a key are really compared.
        full_keys();
        EXPECT_EQ(p[ply].idx, uli_idx) << what;
        EXPECT_EQ(p[ply].idx2, uli_idx2) << what;
        EXPECT_EQ(p[ply].id, uli_id) << what;
    }

    // Stores a node at `ply` with an explicit score and best move.
    static void store(int32_t score, int8_t fr, int8_t to) {
        // The score is consumed by the call: store_hash sets scoretohash back to NO_SCORE_TO_HASH,
        // so it has to be given anew each time.
        scoretohash = score;
        best_move_fr[ply] = fr;
        best_move_to[ply] = to;
        store_hash();
    }
    static const HashEntry& slot_of_ply() {
        // The low bits of idx pick the slot, whether or not the entry there belongs to this
        // position. The reference is to the live table and shows later stores.
        return compa[p[ply].idx & static_cast<uint32_t>(hash_maxindex)];
    }
};

// ---- keys -------------------------------------------------------------------

TEST_F(HashTest, GeneratorMatchesTheMinimalStandard) {
    // After 10000 steps from seed 1 the minimal standard generator gives 1043618065.
    int32_t seed = 1;
    for (int i = 0; i < 10000; i++) seed = park_miller(seed);
    EXPECT_EQ(seed, 1043618065);
    // One step from seed 1 yields the multiplier itself.
    EXPECT_EQ(park_miller(1), 16807);
}

TEST_F(HashTest, StartUpPrintsSizesKeyFiguresAndSelfTest) {
    // A start-up of its own: in one process another test may have made the
    // table first, with nothing captured.
    release_hash();
    rnd_seed = 1;
    testing::internal::CaptureStdout();
    allocate_hash();
    const std::string startup_text = testing::internal::GetCapturedStdout();
    // 12582912 is 524288 slots of 24 bytes, slot 0 to hash_maxindex, and the total is twice that.
    // A change to the size of an entry changes both figures.
    EXPECT_NE(startup_text.find("hash_maxindex*sizeof(hash) = 12582912 bytes\n"
                                "allocated 25165824 bytes for hashtables\n"
                                "\n hash_maxindex=      524287 "),
              std::string::npos)
        << startup_text;
    EXPECT_EQ(count_of(startup_text, " <10m "), 1);
    EXPECT_NE(startup_text.find("\n maxil=  2145587306 "), std::string::npos);
    EXPECT_NE(startup_text.find("\n End of check-hashtables\n"), std::string::npos);
    EXPECT_EQ(count_of(startup_text, "Error hash"), 0);
    EXPECT_EQ(hash_maxindex, 524287);
}

TEST_F(HashTest, KeysAreTheSameInEveryRun) {
    // Three words from three tables folded into one fingerprint; the same seed must give the same
    // keys, or recorded key figures would not hold between runs.
    uint32_t before = randi_idx[55][9] ^ randi_id[98][0] ^ randi_idx2[21][11];
    rnd_seed = 1;
    testing::internal::CaptureStdout();
    generate_hashkeys();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(randi_idx[55][9] ^ randi_id[98][0] ^ randi_idx2[21][11], before);
}

TEST_F(HashTest, SideWordIsInTheKeysWhenWhiteIsToMove) {
    load("4k3/8/8/8/8/8/8/4K3/w");
    uint32_t white = p[0].idx, white2 = p[0].idx2, white_id = p[0].id;
    load("4k3/8/8/8/8/8/8/4K3/b");
    // The two positions differ in the side to move alone, so the words of the kings cancel in the
    // XOR and the side word is left. Its index 7 or 0 is no board square and so cannot collide
    // with a man's word.
    EXPECT_EQ(white ^ p[0].idx, randi_idx[7][0]);
    EXPECT_EQ(white2 ^ p[0].idx2, randi_idx2[7][0]);
    EXPECT_EQ(white_id ^ p[0].id, randi_id[0][0]);
}

TEST_F(HashTest, KeySlotsOfThePieceCodes) {
    // White codes are shifted by 4 and black ones by 7, which puts 2 to 7 on slots 6 to 11 and -7
    // to -2 on slots 0 to 5.
    EXPECT_EQ(key_slot(2), 6);
    EXPECT_EQ(key_slot(7), 11);
    EXPECT_EQ(key_slot(-2), 5);
    EXPECT_EQ(key_slot(-7), 0);
}

TEST_F(HashTest, IncrementalKeysEqualFullComputationAlongALine) {
    load("r3k2r/1P6/8/8/3p4/8/4P3/R3K2R w KQkq - 0 1");
    const struct {
        int8_t from, to, promoted;
        const char* what;
    } line[] = {
        {35, 55, 0, "e2-e4 sets en passant"},
        {54, 45, 0, "d4xe3 en passant"},
        {82, 91, QUEEN, "b7xa8=Q captures a rook"},
        {95, 97, 0, "black castles short"},
        {21, 71, 0, "rook leaves a1"},
        {97, 98, 0, "king to h8"},
        {25, 27, 0, "white castles short"},
        {45, 35, 0, "e3-e2"},
        {91, 96, 0, "Qa8xf8 captures a rook"},
        {35, 25, KNIGHT, "e2-e1=N"},
    };
    // Comparing after each move, not just at the end, names the first move whose update went
    // wrong; a later error could otherwise cancel or hide it.
    for (const auto& m : line) {
        play(m.from, m.to, m.promoted);
        expect_keys_match_full(m.what);
    }
    EXPECT_EQ(p[1].ep_square, 45);
    EXPECT_EQ(p[3].castle_b_long, 0);
}

TEST_F(HashTest, CastleRookFromCornerUpdatesRunningKeysOnlyFromTheCorner) {
    load("4k3/8/8/8/8/8/8/4K2R/w");
    // With the running keys at zero, what they hold after the call is exactly the change it made.
    uli_sletigenx = uli_sletigenx2 = uli_sletigen = 0;
    sq[26] = ROOK;
    sq[28] = EMPTY;
    change_castle_pili(28, 26, ROOK);
    EXPECT_EQ(uli_sletigenx, randi_idx[28][key_slot(5)] ^ randi_idx[26][key_slot(5)]);
    EXPECT_EQ(uli_sletigen, randi_id[28][key_slot(5)] ^ randi_id[26][key_slot(5)]);
    uint32_t after = uli_sletigenx;
    sq[28] = ROOK;
    sq[26] = EMPTY;
    change_castle_pili(26, 28, ROOK);  // taking castling back: list only
    EXPECT_EQ(uli_sletigenx, after);
    EXPECT_EQ(piliwr[0], 28);
}

// ---- hash depth, read and write --------------------------------------------

TEST_F(HashTest, HashDepthAndItsRange) {
    iteration = 5;
    ply = 2;
    // Starting the range inside out lets the first call set both ends.
    hdepthmin = 127;
    hdepthmax = -127;
    // The depth is iteration - 3 * ply + 70: 5 - 6 + 70 = 69 here, and 5 - 18 + 70 = 57 at ply 6.
    EXPECT_EQ(fnhashdepth(), 69);
    ply = 6;
    EXPECT_EQ(fnhashdepth(), 57);
    EXPECT_EQ(hdepthmin, 57);
    EXPECT_EQ(hdepthmax, 69);
    iteration = 40;
    ply = 31;  // 40 - 93 + 70 = 17
    EXPECT_EQ(fnhashdepth(), -127);
    EXPECT_EQ(happens[0], 'D');
}

TEST_F(HashTest, ReadCacheSkipsARepeatedReadUntilForced) {
    compa[10].score = 77;
    compa[11].score = 88;
    // A node count that cannot occur, so the next read goes to the table. The skip looks at node
    // count and ply, not at the slot asked for, which is why slot 11 still shows slot 10's score
    // below.
    read_hash_nodes = -777;
    read_hash(10);
    EXPECT_EQ(hash.score, 77);
    read_hash(11);  // same node count and ply: nothing read
    EXPECT_EQ(hash.score, 77);
    read_hash_nodes = -777;
    read_hash(11);
    EXPECT_EQ(hash.score, 88);
}

TEST_F(HashTest, WriteBeyondTheMaskIsRefused) {
    hash.score = 5;
    write_hash(static_cast<uint32_t>(hash_maxindex) + 1);
    EXPECT_EQ(tv_hash_error, 1);
    EXPECT_EQ(happens[0], '#');
    // The mask itself is the last valid index. The write also leaves read_hash_nodes at a value
    // that matches no node count, so a read after it is not skipped.
    write_hash(static_cast<uint32_t>(hash_maxindex));
    EXPECT_EQ(compa[hash_maxindex].score, 5);
    EXPECT_EQ(read_hash_nodes, -666);
}

TEST_F(HashTest, InitHashEmptiesTableAndCache) {
    compa[7].fr = 35;
    hashny[7] = 5;
    init_hash();
    EXPECT_EQ(compa[7].fr, 0);
    // An emptied slot holds its own number as idx, and the evaluation cache is emptied along with
    // the table.
    EXPECT_EQ(compa[7].idx, 7u);
    EXPECT_EQ(compa[7].depth, -99);
    EXPECT_EQ(compa[7].ply, -99);
    EXPECT_EQ(hashny[7], 22222);
    EXPECT_EQ(tv_hash_used_elem, 0);
}

// ---- store and probe ----------------------------------------------------------

class HashTableTest : public HashTest {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called first. Afterwards ply is 1
        // and Black is to move, hence the -1 passed to most probes.
        HashTest::SetUp();
        load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w");
        play(35, 55);  // e2-e4: the node at ply 1, Black to move
    }
};

TEST_F(HashTableTest, StoreThenProbeGivesMoveAndScore) {
    store(40, 85, 65);  // e7-e5
    EXPECT_EQ(tv_hash_skriv, 1);
    EXPECT_EQ(tv_hash_used_elem, 1);
    EXPECT_EQ(scoretohash, NO_SCORE_TO_HASH);
    const HashEntry& e = slot_of_ply();
    EXPECT_EQ(e.fr, 85);
    EXPECT_EQ(e.to, 65);
    EXPECT_EQ(e.score, 40);
    EXPECT_EQ(e.score_final, 1);
    EXPECT_EQ(e.depth, 1 - 3 + 70);
    EXPECT_EQ(e.ply, 1);
    EXPECT_EQ(e.id, p[1].id);

    // Clears the buffer that the store has just filled, so that the values read below must come
    // from the table.
    hash = HashEntry{};
    probe_hash(-1);
    EXPECT_EQ(readsw, 1);
    EXPECT_EQ(hash.fr, 85);
    EXPECT_EQ(hash.score, 40);
    EXPECT_EQ(tv_hash_read, 1);
    EXPECT_EQ(tv_hash_read_ok, 1);
    EXPECT_EQ(sel_delay[1], 4);
    EXPECT_EQ(make_move_status, 0);  // use_hashtables 1: scores never end a node
}

TEST_F(HashTableTest, KindsOfScore) {
    // The kind starts at 1 for an explicit score, -99 for one taken from mms, and 2 when mms is as
    // extreme as 30078 and best_score is used. plus3 is added, and 10 more on a selective ply: -99
    // + 3 + 10 = -86.
    const struct {
        int32_t scoretohash, mms, best;
        int8_t plus3, sel;
        int32_t score;
        int8_t kind;
    } cases[] = {
        {55, 0, 0, 0, 0, 55, 1},
        {NO_SCORE_TO_HASH, 12, 0, 0, 0, 12, -99},
        {NO_SCORE_TO_HASH, 30078, 17, 0, 0, 17, 2},
        {55, 0, 0, 3, 0, 55, 4},
        {55, 0, 0, 3, 1, 55, 14},
        {NO_SCORE_TO_HASH, 12, 0, 3, 1, 12, -86},
        {NO_SCORE_TO_HASH, -30079, -9, 3, 0, -9, 5},
    };
    for (const auto& c : cases) {
        // Each case needs an empty slot, or the entry of the case before could prevent the write.
        init_hash();
        hash = HashEntry{};
        scoretohash = c.scoretohash;
        mms[1] = c.mms;
        best_score[1] = c.best;
        plus3 = c.plus3;
        is_this_a_sel_ply[1] = c.sel;
        best_move_fr[1] = 85;
        best_move_to[1] = 65;
        store_hash();
        EXPECT_EQ(slot_of_ply().score, c.score) << int(c.kind);
        EXPECT_EQ(slot_of_ply().score_final, c.kind);
        EXPECT_EQ(plus3, 0);
    }
    EXPECT_EQ(happens[0], '5');
}

TEST_F(HashTableTest, DeeperEntryOfThisGameMoveIsKept) {
    mpc = 3;
    iteration = 5;
    // At ply 1 iteration 5 gives depth 72 and iteration 2 gives 69. Within one game move the
    // deeper entry stays; once mpc moves on, depth 69 may replace 72.
    store(40, 85, 65);
    iteration = 2;  // shallower
    store(-20, 86, 66);
    EXPECT_EQ(slot_of_ply().score, 40);
    EXPECT_EQ(tv_hash_ejskriv, 1);
    mpc = 4;  // a later game move replaces it
    store(-20, 86, 66);
    EXPECT_EQ(slot_of_ply().score, -20);
    EXPECT_EQ(slot_of_ply().mpc, 4);
    iteration = 5;  // deeper in the same game move replaces as well
    store(30, 85, 65);
    EXPECT_EQ(slot_of_ply().score, 30);
}

TEST_F(HashTableTest, IdenticalStoreIsSkipped) {
    store(40, 85, 65);
    store(40, 85, 65);
    EXPECT_EQ(tv_hash_skriv, 1);
    EXPECT_EQ(tv_hash_ejskriv, 1);
}

TEST_F(HashTableTest, NodeWithoutBestMoveKeepsTheSlotsMove) {
    store(40, 85, 65);
    // The move 1, 1 stands for no best move: score and the rest are renewed while the slot's move
    // survives for move ordering. The depth is unchanged, so an equal depth does not block a
    // differing entry.
    store(41, 1, 1);
    EXPECT_EQ(slot_of_ply().fr, 85);
    EXPECT_EQ(slot_of_ply().to, 65);
    EXPECT_EQ(slot_of_ply().score, 41);
    store(42, 12, 65);  // no board square: not stored
    EXPECT_EQ(slot_of_ply().score, 41);
}

TEST_F(HashTableTest, StoredMoveThatNoLongerFitsIsAMiss) {
    store(40, 85, 65);
    // The board alone is changed and the keys are left as they were, so the entry still matches
    // and the miss can come only from judging its move.
    sq[85] = EMPTY;  // e7 no longer holds a black man
    probe_hash(-1);
    EXPECT_EQ(readsw, 0);
    EXPECT_EQ(hash.fr, HASH_FR_MISMATCH);
    EXPECT_EQ(hash.score_final, 0);
    sq[85] = -PAWN;
    probe_hash(1);  // nor does it fit when White were to move
    EXPECT_EQ(hash.fr, HASH_FR_MISMATCH);
}

// A stored move that the man on its from-square cannot make is a miss; a
// stored promotion is judged by the pawn's real step.
TEST_F(HashTest, ProbeJudgesTheStoredMoveOnTheBoard) {
    load("4k3/1P2p3/8/8/8/8/8/4K3/w");
    play(25, 26);       // Ke1-f1: Black to move at ply 1
    store(40, 85, 55);  // e7-e4
    probe_hash(-1);
    EXPECT_EQ(hash.fr, HASH_FR_MISMATCH);
    EXPECT_EQ(readsw, 0);
    play(95, 94);                   // Ke8-d8: White to move at ply 2
    // The stored target is a promotion code, not a square, so the probe has to work out the real
    // step 82 to 92 before judging it.
    store(40, 82, PROMO_STRAIGHT);  // b7-b8=Q
    probe_hash(1);
    EXPECT_EQ(readsw, 1);
    EXPECT_EQ(hash.fr, 82);
    EXPECT_EQ(hash.to, PROMO_STRAIGHT);
}

TEST_F(HashTableTest, OtherPositionInTheSlotIsAMiss) {
    store(40, 85, 65);
    // One bit of idx2 differs while idx still leads to the same slot: a match on the index is not
    // enough.
    compa[p[1].idx & static_cast<uint32_t>(hash_maxindex)].idx2 ^= 1;
    iteration = 5;
    ply = 2;  // a deep node: the miss is counted
    p[2] = p[1];
    probe_hash(-1);
    EXPECT_EQ(hash.fr, HASH_FR_MISMATCH);
    EXPECT_EQ(tv_nohashhit, 1);
}

TEST_F(HashTableTest, ScoresEndANodeOnlyAbove77) {
    const struct {
        int32_t swhash, score;
        int8_t store_iteration, probe_iteration;
        int8_t readsw;
    } cases[] = {
        {77, 40, 9, 1, 1},     // deep enough, but scores are not used
        {78, 40, 9, 1, 2},     // deep enough
        {78, 40, 1, 9, 1},     // too shallow
        {78, 29950, 1, 9, 2},  // a mate ends the node at any depth
        {78, -29950, 1, 9, 2},
    };
    // Stored at iteration 9 the depth is 76, at iteration 1 it is 68, and the probe compares it
    // with its own. A node that is ended shows as readsw 2, make_move_status 3 and the score in
    // best_score.
    for (const auto& c : cases) {
        swhash = c.swhash;
        init_hash();
        hash = HashEntry{};
        iteration = c.store_iteration;
        store(c.score, 85, 65);
        iteration = c.probe_iteration;
        make_move_status = 0;
        best_score[1] = 0;
        probe_hash(-1);
        EXPECT_EQ(readsw, c.readsw) << c.swhash << " " << c.score;
        EXPECT_EQ(make_move_status, c.readsw == 2 ? 3 : 0);
        EXPECT_EQ(best_score[1], c.readsw == 2 ? c.score : 0);
    }
}

TEST_F(HashTableTest, KindElevenOrNonPositiveNeverEndsANode) {
    swhash = 100;
    iteration = 9;
    scoretohash = 40;
    best_move_fr[1] = 85;
    best_move_to[1] = 65;
    // Depth 76 against 68 and swhash 100 would otherwise let this score end the node; the kind
    // alone prevents it, and the move can still be used.
    is_this_a_sel_ply[1] = 1;  // kind 11
    store_hash();
    iteration = 1;
    probe_hash(-1);
    EXPECT_EQ(readsw, 1);
    EXPECT_EQ(make_move_status, 0);
}

TEST_F(HashTableTest, TableOffWritesNothingAndProbesClearTheBuffer) {
    swhash = 0;
    uint32_t slot = p[1].idx & static_cast<uint32_t>(hash_maxindex);
    HashEntry before = compa[slot];
    // Nothing is written, yet the waiting score is consumed, so it cannot slip into a later store.
    store(40, 85, 65);
    EXPECT_EQ(compa[slot].fr, before.fr);
    EXPECT_EQ(compa[slot].score, before.score);
    EXPECT_EQ(tv_hash_skriv, 0);
    EXPECT_EQ(scoretohash, NO_SCORE_TO_HASH);
    // Leftovers of another node, which would pass for a hit if the probe returned without clearing
    // them.
    hash.fr = 85;
    hash.score_final = 1;
    probe_hash(-1);
    EXPECT_EQ(hash.fr, 0);
    EXPECT_EQ(hash.score_final, 0);
    EXPECT_EQ(readsw, 0);
    EXPECT_EQ(tv_hash_read, 0);
}

TEST_F(HashTableTest, IllegalMoveIsNotStored) {
    make2_move_status = 1;
    store(40, 85, 65);
    // Neither counter moves, so the store gives up before it weighs the new entry against the old.
    EXPECT_EQ(tv_hash_skriv + tv_hash_ejskriv, 0);
    EXPECT_EQ(slot_of_ply().fr, 0);
}

TEST_F(HashTableTest, LeafRuleByKindOfScore) {
    const struct {
        int32_t swhash;
        int8_t readsw, kind;
        int8_t answer;
    } cases[] = {
        {10, 1, 4, 1},  {10, 1, 14, 1}, {10, 1, 11, 0}, {10, 1, 1, 2},
        {10, 1, 15, 2}, {9, 1, 4, 0},   {10, 0, 4, 0},
    };
    for (const auto& c : cases) {
        // Answer 1 goes with kinds 4 and 14, scores stored with plus3 at 3, and hands that 3 back
        // through plus3; answer 2 passes on the score alone. On 0 the caller's value is untouched.
        swhash = c.swhash;
        readsw = c.readsw;
        hash.score_final = c.kind;
        hash.score = 66;
        plus3 = 0;
        int32_t v = -5;
        EXPECT_EQ(hash_leaf_rule(v), c.answer) << int(c.kind);
        EXPECT_EQ(v, c.answer ? 66 : -5);
        EXPECT_EQ(plus3, c.answer == 1 ? 3 : 0);
    }
    EXPECT_EQ(hashHitSw10, 2);  // ply 1, iteration 1
}

TEST_F(HashTableTest, TraceLinesOfReadsAndWrites) {
    store(40, 85, 65);  // e7-e5, hash depth 1 - 3 + 70 = 68, kind 1
    const uint32_t slot = p[1].idx & static_cast<uint32_t>(hash_maxindex);
    fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    discztrace = 5;
    printhash = 1;
    probe_hash(-1);
    store(40, 85, 65);  // the same entry again: skipped
    store(41, 85, 65);
    // A stream open for both must be repositioned between writing and reading.
    rewind(fp);
    char text[512] = {0};
    fread(text, 1, sizeof text - 1, fp);
    fclose(fp);
    // The trace must not find a closed stream here in later tests.
    fp = nullptr;
    discztrace = 0;
    printhash = 0;
    char expected[512];
    snprintf(expected, sizeof expected,
             " (H-read: %12u m= e7e5 40 0 68 1 1) NoWrite (H-write: %12u m= e7e5 41 0 68 1 1)",
             slot, slot);
    EXPECT_STREQ(text, expected);
}

TEST(HashStartUp, TableOffSkipsSelfTestAndSizeLines) {
    reset_settings();
    release_hash();
    // Has to follow reset_settings, which would undo it. The keys and the evaluation cache are set
    // up even with the table off.
    swhash = 0;
    rnd_seed = 1;
    testing::internal::CaptureStdout();
    allocate_hash();
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text.find("bytes"), std::string::npos);
    EXPECT_EQ(text.find("check-hashtables"), std::string::npos);
    EXPECT_NE(text.find("\n hash_maxindex=      524287 "), std::string::npos);
    EXPECT_EQ(count_of(text, " <10m "), 1);
    EXPECT_EQ(compa[5].fr, 0);  // never written
    EXPECT_EQ(hashny[5], 22222);
    // Leaves compa null, so the next fixture builds a table with the default settings and seed 1.
    release_hash();
    EXPECT_EQ(compa, nullptr);
}

}  // namespace
