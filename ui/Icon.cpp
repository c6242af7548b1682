/*
 * Holds the program's icon as text, one letter a pixel, and hands out a single shared instance.
 * The key string and the colour list run in parallel: k, the first letter, goes with RGB(0, 0, 0),
 * and s, the last, with RGB(106, 40, 152). Adding or moving a letter therefore means changing both
 * at the same position.
 */
#include "ui/Icon.h"

using fw::RGB;

// A framed well holding a small stack of blocks, with a T piece falling into it.
const fw::TIcon& BlockfallIcon() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The strings are 32 rows of 32 letters, two rows to a source line. Blocks are 4x4 pixels and
    // neighbours share a one-pixel k line, so grid lines fall every 5 pixels, at 3, 8, 13, 18, 23
    // and 28 both across and down.
    static const fw::TIcon icon{
        32,
        32,
        "kbwyrcougps",
        {RGB(0, 0, 0), RGB(255, 241, 184), RGB(255, 255, 255), RGB(230, 195, 55), RGB(230, 55, 55),
         RGB(55, 207, 230), RGB(230, 121, 55), RGB(55, 230, 88), RGB(255, 190, 114),
         RGB(55, 109, 230), RGB(106, 40, 152)},
        {
            "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
            "yybbbbbbggggggggggggggggbbbbbbyy", "yybbbbbbkkkkkkkkkkkkkkkkbbbbbbyy",
            "yybbbbbbkppppkppppkppppkbbbbbbyy", "yybbbbbbkppppkppppkppppkbbbbbbyy",
            "yybbbbbbkppppkppppkppppkbbbbbbyy", "yybbbbbbkppppkppppkppppkbbbbbbyy",
            "yybbbbbbkkkkkkkkkkkkkkkkbbbbbbyy", "yybbbbbbgggggkppppkgggggbbbbbbyy",
            "yybbbbbbgggggkppppkgggggbbbbbbyy", "yybbbbbbgggggkppppkgggggbbbbbbyy",
            "yybbbbbbgggggkppppkgggggbbbbbbyy", "yybkkkkkkggggkkkkkkggggkkkkkkbyy",
            "yybksssskggggggggggggggkuuuukbyy", "yybksssskggggggggggggggkuuuukbyy",
            "yybksssskggggggggggggggkuuuukbyy", "yybksssskggggggggggggggkuuuukbyy",
            "yybkkkkkkggggkkkkkkkkkkkkkkkkbyy", "yybkrrrrkggggkcccckcccckuuuukbyy",
            "yybkrrrrkggggkcccckcccckuuuukbyy", "yybkrrrrkggggkcccckcccckuuuukbyy",
            "yybkrrrrkggggkcccckcccckuuuukbyy", "yybkkkkkkkkkkkkkkkkkkkkkkkkkkbyy",
            "yybkrrrrkrrrrkcccckooookuuuukbyy", "yybkrrrrkrrrrkcccckooookuuuukbyy",
            "yybkrrrrkrrrrkcccckooookuuuukbyy", "yybkrrrrkrrrrkcccckooookuuuukbyy",
            "yybkkkkkkkkkkkkkkkkkkkkkkkkkkbyy", "yybbbbbbggggggggggggggggbbbbbbyy",
            "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
        }};
    return icon;
}
