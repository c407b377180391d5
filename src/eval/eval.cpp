// The evaluation driver: the chain of terms, the reduced modes, the
// evaluation cache and the breakdown print-out.
#include "eval/eval.h"

#include <cstdio>

int32_t materiel_10_0 = 10;
int32_t w_insufmat = 0, b_insufmat = 0;
int32_t wkingsaf = 80, bkingsaf = -80;
int32_t vbonus = 0;
int32_t check3 = 0;

int32_t vurd_a = 0, vurd_a2 = 0, vurd_b = 0, vurd_c = 0, vurd_f = 0, vurd_d = 0, vurd_e = 0,
        vurd_e2 = 0, vurd_f2 = 0, vurd_h = 0, vurd_g = 0, vurd_g2 = 0, vurd_i = 0, vurd_j = 0;

int32_t v_old = 0;
double tv_nodes_old = -1.0;
int32_t count_here1 = 0;
int32_t maxpawn = 0;
int32_t pins_unco = 0;
int32_t m100 = 0;
int32_t vrp1 = 0, vrp2 = 0, vrp3 = 0, vrp4 = 0;

void print_vurdering(int32_t score) {
    if (score < -29900 || score > 29899) {
        int32_t magnitude = score < 0 ? -score : score;
        printf(" mate in %d", (30000 - magnitude) / 2 + 1);
    } else {
        printf(" score: %d", score);
    }
}

void reset_eval() {
    materiel_10_0 = 10;
    w_insufmat = b_insufmat = 0;
    wkingsaf = 80;
    bkingsaf = -80;
    vbonus = check3 = 0;
    vurd_a = vurd_a2 = vurd_b = vurd_c = vurd_f = vurd_d = vurd_e = vurd_e2 = vurd_f2 = 0;
    vurd_h = vurd_g = vurd_g2 = vurd_i = vurd_j = 0;
    v_old = 0;
    tv_nodes_old = -1.0;
    count_here1 = maxpawn = pins_unco = m100 = 0;
    vrp1 = vrp2 = vrp3 = vrp4 = 0;
}
