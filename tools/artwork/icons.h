// The small pictures: the folder on the browse button and the floppy disk icon.
#pragma once

#include "canvas.h"

// On pure white, which the wizard treats as transparent, so the folder itself holds no pure
// white pixel: 16 x 16 at 100 %, and for another scale each of the hand-set pixels made a
// block whose edges are the scaled edges rounded, so the picture stays crisp (no blend with
// the white that stands for "transparent").
Canvas drawFolder(float scale = 1);
// A floppy disk on a transparent background, size x size pixels (16 to 256).
Canvas drawFloppy(int size);
