// The character tables and the keyword list. Each table row holds the
// output codes (code page 437) for ten input codes, starting at the code in
// the row's comment; 0 means the set has no character there (a space is
// reported instead).
#include "m11_init.h"

const M11InitData M11Init = {
    // Symbol set: mathematical signs, Greek letters, arrows, box corners.
    {
        /*  30 */ 0,   0,   0,   251, 169, 196, 244, 245, 179, 218,
        /*  40 */ 192, 191, 217, 0,   0,   0,   0,   0,   0,   0,
        /*  50 */ 0,   92,  47,  0,   0,   62,  91,  249, 93,  241,
        /*  60 */ 243, 0,   242, 0,   0,   0,   236, 246, 0,   0,
        /*  70 */ 232, 226, 126, 0,   233, 0,   0,   0,   0,   240,
        /*  80 */ 0,   0,   248, 228, 0,   20,  251, 234, 0,   0,
        /*  90 */ 0,   0,   239, 0,   0,   0,   170, 224, 225, 0,
        /* 100 */ 235, 238, 237, 0,   0,   0,   0,   0,   0,   230,
        /* 110 */ 0,   0,   227, 0,   0,   229, 231, 247, 159, 0,
        /* 120 */ 0,   0,   0,   27,  24,  26,  25,  0,
    },
    // Line-drawing set: single and double box-drawing pieces.
    {
        /*  30 */ 0,   0,   0,   0,   0,   47,  186, 250, 196, 0,
        /*  40 */ 92,  0,   205, 0,   0,   199, 0,   0,   181, 213,
        /*  50 */ 184, 212, 190, 214, 183, 211, 189, 198, 0,   207,
        /*  60 */ 0,   182, 0,   0,   0,   0,   0,   0,   0,   0,
        /*  70 */ 47,  0,   0,   0,   92,  0,   0,   0,   0,   0,
        /*  80 */ 0,   0,   0,   0,   47,  0,   0,   0,   0,   92,
        /*  90 */ 240, 209, 0,   210, 179, 0,   219, 205, 206, 202,
        /* 100 */ 201, 203, 187, 200, 188, 0,   217, 191, 218, 192,
        /* 110 */ 197, 216, 215, 196, 204, 0,   195, 180, 193, 194,
        /* 120 */ 179, 185, 186, 0,   0,   249, 219, 0,
    },
    // Multinational set: input code + 128 is a multinational Latin letter.
    {
        /*  30 */ 158, 159, 219, 173, 155, 156, 0,   157, 0,   0,
        /*  40 */ 0,   169, 166, 174, 0,   0,   0,   0,   248, 241,
        /*  50 */ 253, 0,   0,   230, 20,  217, 0,   0,   167, 175,
        /*  60 */ 172, 171, 0,   168, 145, 0,   143, 142, 142, 143,
        /*  70 */ 146, 128, 0,   144, 0,   0,   0,   0,   0,   0,
        /*  80 */ 0,   165, 0,   0,   0,   0,   153, 0,   0,   0,
        /*  90 */ 0,   0,   154, 0,   0,   225, 133, 160, 131, 132,
        /* 100 */ 132, 134, 145, 135, 138, 130, 136, 137, 141, 161,
        /* 110 */ 140, 139, 240, 164, 165, 162, 147, 148, 148, 0,
        /* 120 */ 141, 151, 163, 150, 129, 152, 0,   0,
    },
    // Keywords in their fixed order; positions 12 to 15, 20 and 21 are the
    // subdocument keywords Bh, EH, BF, EF, BC and EC.
    "BB Eb PItch CW Columns Document DAte DR FIle Font "               //  0-9
    "PS GF Bh EH BF EF LS Orientation Arc BOX "                        // 10-19
    "BC EC CIRcle Line Join CI Number NS LN LF "                       // 20-29
    "LM LR LT OF Page XY DP PL PT So "                                 // 30-39
    "Vt VERtical SCale TIme VR "                                       // 40-44
    "I1 I2 I3 I4 I5 I6 I7 I8 I9 I10 I11 I12 I13 I14 I15 I16 I17 I18 I19 I20 "
    "N1 N2 N3 N4 N5 N6 N7 N8 N9 N10 N11 N12 N13 N14 N15 N16 N17 N18 N19 N20 "
    "T1s T2s T3s T4s T5s T6s T7s T8s T9s T10s T11s T12s T13s T14s T15s T16s T17s T18s T19s T20s ",
};
