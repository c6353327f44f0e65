/*
 * Draws the gradient background and the two figures onto a Canvas in 100 % units that the canvas
 * scales itself. Every part is a distance-function Shape from shapes.h, painted in call order, so
 * later parts cover earlier ones: neck, then clothing, then face and hair last. Symmetric parts
 * are given once on the left and reflected about kAxis, as a shape with pair or mirrorX, or vertex
 * by vertex with mirrored. drawNeck and drawFace are shared by both figures and place their
 * features relative to kHead.
 */
#include "figures.h"

namespace {

constexpr float kAxis = 90;  // the figures are drawn about this vertical line

// Reflects one point about kAxis, e.g. x 70 becomes 110; used where a vertex list rather than a
// Shape must be mirrored.
Vec mirrored(Vec p) { return {2 * kAxis - p.x, p.y}; }

// The left-hand shape together with its reflection, so one fill paints both ears, eyes, brows or
// cheeks.
Shape pair(const Shape& left) { return unite(left, mirrorX(left, kAxis)); }

// Colours shared by both figures.
const Color kLine = rgb(62, 56, 92);
const Color kSkin = rgb(246, 204, 174);
const Color kSkinShade = rgb(226, 170, 140);
const Color kEye = rgb(48, 40, 60);
const Color kMouth = rgb(196, 84, 96);
// The only shared colour with partial alpha, so the cheeks tint the skin beneath instead of
// covering it.
const Color kCheek = rgb(240, 130, 140, 0.35f);

// Head features are placed relative to the centre of the face.
constexpr Vec kHead = {kAxis, 95};

// Offsets from the face centre: at(-11, 6) is (79, 101).
Vec at(float dx, float dy) { return {kHead.x + dx, kHead.y + dy}; }

// Called before the clothing so the collar covers the neck's lower end: the neck runs down to y
// 166 while both torsos start near 146.
void drawNeck(Canvas& c) {
    const Shape neck = roundRect(77, 108, 103, 166, 7);
    c.outlined(neck, kSkin, kLine);
    // The ellipse at (90, 127) spans x 74..106 and would spill past the neck's sides at 77 and
    // 103; the intersection keeps the shade inside the neck.
    c.fill(intersect(neck, ellipse(at(0, 32), 16, 8)), kSkinShade);  // under the chin
}

// Hair colour is passed in so the brows match each figure's hair.
void drawFace(Canvas& c, Color hair) {
    // Ears first: each spans x 53..65 (or 115..127), and the face drawn next, x 60..120, covers
    // their inner parts.
    c.outlined(pair(ellipse(at(-31, 6), 6, 9)), kSkin, kLine);
    c.fill(pair(ellipse(at(-30.5f, 6), 2.5f, 5)), kSkinShade);
    c.outlined(ellipse(kHead, 30, 35), kSkin, kLine);

    c.fill(pair(ellipse(at(-11, 6), 3.2f, 3.8f)), kEye);
    // The highlight is mirrored with its eye, so on both sides it sits up and toward the nose.
    c.fill(pair(circle(at(-9.8f, 4.8f), 1.1f)), rgb(255, 255, 255));
    c.fill(pair(capsule(at(-17, -3), at(-6, -4.5f), 1.4f)), hair);
    // The nose is a single unmirrored open line through (91, 104), (88.5, 111) and (91.5, 112).
    c.fill(polyline({at(1, 9), at(-1.5f, 16), at(1.5f, 17)}, 1.0f), kSkinShade);
    const Vec mouth = at(0, 17);
    // A ring 1.2 either side of a radius-8 circle, cut to the band 3..13 below the mouth centre,
    // leaves only the lower arc of the circle as a smile.
    c.fill(intersect(ring(circle(mouth, 8), 1.2f), roundRect(mouth.x - 20, mouth.y + 3, mouth.x + 20, mouth.y + 13)),
           kMouth);
    c.fill(pair(circle(at(-18, 16), 5)), kCheek);
}

}  // namespace

// w and h are the picture size in 100 % units, so the gradient parameter (x/w + y/h)/2 runs from 0
// at the top left to 1 at the bottom right at every scale; the centre gets 0.5.
void drawBackground(Canvas& c, const std::vector<LightSpot>& spots) {
    const Color from = rgb(70, 120, 200), to = rgb(235, 160, 200);
    const float w = c.width() / c.scale(), h = c.height() / c.scale();
    c.paint([&](Vec p) { return mix(from, to, (p.x / w + p.y / h) / 2); });
    // Spots are painted after the gradient, in white with each spot's own alpha, so they only
    // lighten it.
    for (const LightSpot& s : spots) c.spot(s.centre, s.sigma, rgb(255, 255, 255, s.alpha));
}

// The order of steps decides what covers what: neck, coat, shirt and tie, lapels, pocket,
// stethoscope, left arm, clipboard, then the right arm over the clipboard and the head last.
void drawDoctor(Canvas& c) {
    const Color hair = rgb(92, 62, 48);
    const Color coat = rgb(250, 251, 253);
    const Color coatShade = rgb(220, 226, 238);
    const Color shirt = rgb(186, 214, 244);
    const Color tie = rgb(44, 88, 156);
    const Color tube = rgb(58, 64, 80);
    const Color metal = rgb(200, 206, 218);

    drawNeck(c);

    // Coat and sleeves.
    const Shape torso =
        unite(roundRect(24, 146, 156, 240, 28), polygon({{24, 200}, {156, 200}, {166, 330}, {14, 330}}));
    // The sleeves are painted only after the coat details, so they lie over the lapels' edges and
    // the stethoscope.
    const Shape leftSleeve = capsule({32, 168}, {24, 282}, 14);
    const Shape rightUpper = capsule({148, 168}, {158, 240}, 14);
    c.outlined(torso, coat, kLine);
    // The shade polygon reaches x 44 at the top and 34 at the bottom; clipping it to the torso
    // keeps it off the background.
    c.fill(intersect(torso, polygon({{0, 150}, {44, 150}, {34, 330}, {0, 330}})), coatShade);

    // Shirt and tie in the opening.
    c.outlined(polygon({{68, 146}, {112, 146}, {90, 214}}), shirt, kLine, 1.0f);
    c.outlined(polygon({{85, 154}, {95, 154}, {93, 162}, {87, 162}}), tie, kLine, 0.8f);
    c.outlined(polygon({{87, 162}, {93, 162}, {97, 196}, {90, 206}, {83, 196}}), tie, kLine, 0.8f);
    // The collar point and its mirror image are drawn by one loop with the same colours.
    for (const Shape& collar :
         {polygon({{72, 145}, {88, 153}, {79, 163}}), mirrorX(polygon({{72, 145}, {88, 153}, {79, 163}}), kAxis)})
        c.outlined(collar, rgb(236, 242, 252), kLine, 0.9f);

    // Lapels, the front edge and buttons.
    const std::vector<Vec> lapel = {{66, 145}, {90, 216}, {72, 204}, {62, 178}, {68, 170}, {58, 160}};
    std::vector<Vec> lapelRight;
    for (Vec p : lapel) lapelRight.push_back(mirrored(p));
    c.outlined(polygon(lapel), coat, kLine, 1.1f);
    c.outlined(polygon(lapelRight), coat, kLine, 1.1f);
    // A thin dark line from the lapels' meeting point (90, 216) to the bottom edge; the buttons
    // sit just left of it at x 84.
    c.fill(capsule({90, 216}, {92, 330}, 0.7f), kLine);
    for (float y : {238.0f, 268.0f, 298.0f}) c.outlined(circle({84, y}, 2.6f), coatShade, kLine, 0.8f);

    // Breast pocket with pens.
    c.fill(capsule({121, 170}, {121, 184}, 1.6f), rgb(220, 70, 80));
    c.fill(capsule({126, 172}, {126, 184}, 1.6f), rgb(50, 90, 170));
    // Outlined after the pens, the pocket covers them from y 180 down, so only their tops show.
    c.outlined(roundRect(114, 180, 136, 198, 2), coat, kLine, 1.0f);

    // Stethoscope: tubing round the neck, the chest piece on the left, ear tubes on the right.
    std::vector<Vec> tubeLeft = bezier({70, 150}, {52, 196}, {72, 232});
    c.fill(polyline(tubeLeft, 2.0f), tube);
    // The chest piece is centred a little past the tubing's end at (72, 232) so the joint is
    // hidden under it.
    c.outlined(circle({74, 238}, 7.5f), metal, kLine, 1.0f);
    c.fill(circle({74, 238}, 4), rgb(150, 158, 176));
    // This tube ends at (106, 200), where the two metal ear tubes branch off to the tips drawn
    // next.
    c.fill(polyline(bezier({110, 150}, {118, 178}, {106, 200}), 2.0f), tube);
    c.fill(polyline({{106, 200}, {100, 214}}, 1.6f), metal);
    c.fill(polyline({{106, 200}, {113, 213}}, 1.6f), metal);
    c.fill(circle({100, 215}, 2.4f), tube);
    c.fill(circle({113, 214}, 2.4f), tube);

    // Left arm hanging down.
    c.outlined(leftSleeve, coat, kLine);
    c.fill(intersect(leftSleeve, roundRect(0, 150, 26, 330)), coatShade);
    // The hand circle sits at the end of the sleeve, which reaches (24, 282) with radius 14.
    c.outlined(circle({24, 294}, 9), kSkin, kLine);

    // Clipboard held in the right hand.
    const Vec boardCentre = {124, 262};
    // Every clipboard part is turned by this angle about the same centre, so board, paper, lines
    // and clip stay aligned.
    const float tilt = -7;
    c.outlined(rotate(roundRect(98, 226, 150, 298, 3), boardCentre, tilt), rgb(176, 122, 78), kLine);
    c.fill(rotate(roundRect(102, 234, 146, 294, 1), boardCentre, tilt), rgb(252, 250, 244));
    // The last line stops at x 128 instead of 141.
    for (float y : {246.0f, 254.0f, 262.0f, 270.0f, 278.0f})
        c.fill(rotate(roundRect(107, y, y == 278 ? 128 : 141, y + 1.6f), boardCentre, tilt), rgb(160, 176, 206));
    c.outlined(rotate(roundRect(114, 222, 134, 234, 3), boardCentre, tilt), rgb(196, 202, 214), kLine, 1.0f);

    // The right arm comes after the clipboard so the hand lies over the board's edge.
    c.outlined(rightUpper, coat, kLine);
    c.outlined(capsule({158, 240}, {149, 266}, 12), coat, kLine);
    c.outlined(circle({146, 272}, 9), kSkin, kLine);

    // Head.
    drawFace(c, hair);
    // A large ellipse with a lower, wider one cut away leaves a cap of hair above the forehead; a
    // smaller ellipse turned 12 degrees is joined on top.
    const Shape hairShape = unite(subtract(ellipse(at(0, -9), 32.5f, 30), ellipse(at(4, 10), 40, 32)),
                                  rotate(ellipse(at(-6, -25), 20, 9), at(-6, -25), -12));
    c.outlined(hairShape, hair, kLine);
}

// The hair is outlined first so the neck, dress and face are drawn over it and it shows only
// around the head and shoulders.
void drawNurse(Canvas& c) {
    const Color hair = rgb(126, 72, 46);
    const Color uniform = rgb(214, 234, 250);
    const Color uniformShade = rgb(188, 214, 240);
    const Color white = rgb(250, 251, 253);
    const Color cross = rgb(222, 44, 56);

    // Hair falls behind the shoulders.
    c.outlined(unite(ellipse(at(0, 2), 38, 42), roundRect(54, 97, 126, 158, 18)), hair, kLine);

    drawNeck(c);

    // Dress fitted at the waist, short sleeves, bare forearms.
    const Shape torso = unite(roundRect(28, 148, 152, 230, 28),
                              polygon({{28, 200}, {152, 200}, {143, 250}, {158, 330}, {22, 330}, {37, 250}}));
    c.outlined(torso, uniform, kLine);
    c.fill(intersect(torso, polygon({{0, 150}, {48, 150}, {44, 250}, {40, 330}, {0, 330}})), uniformShade);
    // Forearms and hands go down before the sleeves and cuffs, which then cover the arms' tops.
    c.outlined(pair(capsule({26, 204}, {18, 284}, 8)), kSkin, kLine);
    c.outlined(pair(circle({17, 294}, 8.5f)), kSkin, kLine);
    c.outlined(pair(capsule({38, 166}, {31, 194}, 14)), uniform, kLine);
    c.outlined(pair(rotate(roundRect(16, 196, 46, 205, 4), {31, 200}, -6)), white, kLine, 1.0f);  // cuffs

    // Neckline and collar.
    const Shape neckline = polygon({{74, 146}, {106, 146}, {90, 186}});
    c.outlined(neckline, kSkin, kLine, 1.0f);
    // Shades only the top 10 units of the neckline, inside its outline.
    c.fill(intersect(neckline, roundRect(70, 146, 110, 156)), kSkinShade);
    c.outlined(pair(polygon({{64, 146}, {76, 144}, {90, 188}, {76, 186}, {60, 166}})), white, kLine, 1.1f);

    // Buttons, belt, pocket with a pen, and a watch pinned to the chest.
    for (float y : {204.0f, 226.0f, 276.0f, 300.0f}) c.outlined(circle({90, y}, 2.6f), white, kLine, 0.8f);
    // Intersecting a band y 244..256 with the torso makes the belt follow the dress's own outline.
    c.outlined(intersect(torso, roundRect(0, 244, 180, 256)), uniformShade, kLine, 1.0f);
    c.outlined(roundRect(84, 243, 96, 257, 2), rgb(226, 232, 244), kLine, 1.0f);
    // The pen is drawn before the pocket, which covers it from y 280 down.
    c.fill(capsule({53, 272}, {53, 286}, 1.6f), rgb(50, 90, 170));
    c.outlined(roundRect(44, 280, 68, 302, 3), uniform, kLine, 1.0f);
    c.fill(capsule({118, 178}, {118, 188}, 1.0f), rgb(200, 170, 90));
    // The watch face is outlined in the same gold as its pin; its hands are drawn on top.
    c.outlined(circle({118, 194}, 7), white, rgb(200, 170, 90), 1.6f);
    c.fill(polyline({{118, 190}, {118, 194}, {121, 196}}, 0.7f), kLine);

    // Head with a fringe and the cap on top.
    drawFace(c, hair);
    c.outlined(subtract(ellipse(at(0, -10), 32, 28), ellipse(at(-8, 14), 37, 33)), hair, kLine);
    // Growing the trapezoid by 2 rounds its corners and widens it by 2 on every side.
    c.outlined(grow(polygon({at(-22, -26), at(22, -26), at(16, -48), at(-16, -48)}), 2), white, kLine);
    c.fill(roundRect(66, kHead.y - 30, 114, kHead.y - 24, 2), rgb(222, 230, 244));
    // The cross is two crossing bars joined into one shape, so their overlap is painted once.
    c.fill(unite(roundRect(87.5f, kHead.y - 45, 92.5f, kHead.y - 31, 0.6f),
                 roundRect(83, kHead.y - 40.5f, 97, kHead.y - 35.5f, 0.6f)),
           cross);
}
