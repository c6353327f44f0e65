// The small pictures: the folder on the browse button and the floppy disk icon.
#pragma once

#include "canvas.h"

// 16 x 16 on pure white, which the wizard treats as transparent, so the folder itself
// holds no pure white pixel.
Canvas drawFolder();
// A floppy disk on a transparent background, size x size pixels (16 or 32).
Canvas drawFloppy(int size);
