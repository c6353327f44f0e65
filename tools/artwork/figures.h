// The two page pictures: background, light spots and the figure on the left.
#pragma once

#include <vector>

#include "canvas.h"

struct LightSpot {
    Vec centre;
    float sigma;
    float alpha;
};

// Blue at the top left to pink at the bottom right, with soft white spots.
void drawBackground(Canvas& c, const std::vector<LightSpot>& spots);
// Both figures stand in x 10..170 and are cut off by the bottom edge.
void drawDoctor(Canvas& c);
void drawNurse(Canvas& c);
