// The how-to-play picture shown for five seconds at the start of the first
// level: the goal with pictograms, then every control as key caps, each
// line in English with its French beside it. 512 x 384, so it fits a
// 640 x 480 window.
#include "draw2d_text.h"
#include "images_art.h"

#include <cmath>
#include <string>
#include <vector>

namespace contentgen {

namespace {

// Lays out one fixed page on a 512 by 384 canvas: card, heading, goal rows, a dividing line, then
// two columns of controls. paintIntroPicture loads the fonts once and passes them to the row
// helpers, which place pictograms or key caps on the left and an English line above its French one
// at a fixed x. Pictograms are first painted on small canvases of their own and then composited.
// Positions are given by hand and nothing wraps or shrinks, so a longer caption or text needs its
// room checked.
const Colour kInk = rgb(255, 244, 222);
const Colour kFrenchInk = rgb(236, 196, 120);
const Colour kHeading = palette::honeyLight;

// A face is tied to one pixel size, so the same font file appears twice, at 12 for labels and at
// 10 for key captions.
struct Faces {
    TypeFace heading{std::string(kDejaVuFolder) + "DejaVuSans-Bold.ttf", 20};
    TypeFace headingFrench{std::string(kDejaVuFolder) + "DejaVuSans-Oblique.ttf", 15};
    TypeFace english{std::string(kDejaVuFolder) + "DejaVuSansCondensed-Bold.ttf", 12};
    TypeFace french{std::string(kDejaVuFolder) + "DejaVuSansCondensed-Oblique.ttf", 11};
    TypeFace cap{std::string(kDejaVuFolder) + "DejaVuSansCondensed-Bold.ttf", 10};
    TypeFace arrow{std::string(kDejaVuFolder) + "DejaVuSans-Bold.ttf", 13};
};

// One key cap, as wide as its caption needs; returns its right edge.
float paintKeyCap(Canvas& canvas, const Faces& faces, float x, float y, const std::string& caption) {
    // Arrows (three bytes in UTF-8) get a larger face than the words.
    const TypeFace& face =
        caption.size() == 3 && static_cast<unsigned char>(caption[0]) == 0xE2 ? faces.arrow : faces.cap;
    // Short captions get a square 18-pixel cap; longer ones get 4.5 pixels of margin on each side,
    // so a caption 30 pixels wide makes a cap of 39.
    const float width = std::max(18.0f, float(face.measure(caption)) + 9);
    const float height = 18;
    const Shape cap = shape::box(x + width / 2, y + height / 2, width / 2, height / 2, 3.5f);
    // The cap's side is the same shape two pixels lower, painted first. The face and its 1.2-pixel
    // outline then cover all but a thin strip of it, which gives the key its thickness.
    fill(canvas, shape::grow(shape::moved(cap, 0, 2), 1.2f), palette::outline);
    fill(canvas, shape::moved(cap, 0, 2), rgb(150, 128, 96));
    fill(canvas, shape::grow(cap, 1.2f), palette::outline);
    fill(canvas, cap, paint::linear(0, y, rgb(252, 246, 228), 0, y + height, rgb(210, 196, 166)));
    // Text starts on whole pixels, so the centred position is rounded.
    const int textX = int(std::lround(x + (width - float(face.measure(caption))) / 2));
    drawText(canvas, face, textX, int(y + 13), caption, palette::barkDark);
    return x + width;
}

// A key cap or a mouse pictogram in a row of controls.
struct Input {
    std::string caption;  // empty: a mouse
    // Takes the values of paintMouse's button and is read only when the caption is empty.
    int mouseButton = 0;
};

// Sets the inputs side by side from x, then writes both labels at labelX. That position does not
// depend on the inputs, so the labels of a column line up, but the row must fit between x and
// labelX.
void paintControl(Canvas& canvas, const Faces& faces, float x, float y, float labelX, const std::vector<Input>& inputs,
                  const std::string& english, const std::string& french) {
    float pen = x;
    for (const Input& input : inputs) {
        if (input.caption.empty()) {
            Canvas mouse(30, 30);
            paintMouse(mouse, 0, 0, 30, input.mouseButton);
            // The mouse fills only the middle of its 30-pixel square, about 8 to 22 across.
            // Shifting it back by 6 and advancing by 20 closes up the empty margins and centres it
            // on the 18-pixel caps.
            composite(canvas, mouse, int(pen - 6), int(y - 6));
            pen += 20;
        } else {
            // The returned edge leaves out the cap's outline, so part of the 4-pixel gap is taken
            // up by it.
            pen = paintKeyCap(canvas, faces, pen, y, input.caption) + 4;
        }
    }
    drawText(canvas, faces.english, int(labelX), int(y + 8), english, kInk);
    drawText(canvas, faces.french, int(labelX), int(y + 21), french, kFrenchInk);
}

// Takes painters with the common icon signature; paintMouse, with its extra button, does not fit.
// Icons stand 30 pixels apart from x 22 and the text starts at 90, which leaves room for two.
void paintGoal(Canvas& canvas, const Faces& faces, float y,
               const std::vector<void (*)(Canvas&, float, float, float)>& icons, const std::string& english,
               const std::string& french) {
    float x = 22;
    for (auto icon : icons) {
        Canvas picture(30, 30);
        icon(picture, 0, 0, 30);
        composite(canvas, picture, int(x), int(y - 2));
        x += 30;
    }
    drawText(canvas, faces.english, 90, int(y + 11), english, kInk);
    drawText(canvas, faces.french, 90, int(y + 25), french, kFrenchInk);
}

}  // namespace

Image paintIntroPicture() {
    const Faces faces;
    Canvas canvas(512, 384);
    const Shape card = shape::box(256, 192, 252, 188, 20);
    // Growing by 0.5 and then by -2.5 leaves a gold rim 3 pixels wide.
    fill(canvas, shape::grow(card, 0.5f), palette::goldDeep);
    fill(canvas, shape::grow(card, -2.5f), paint::linear(0, 0, rgb(62, 38, 18), 0, 384, rgb(28, 17, 8)));
    // Lines are strongest on a cell wall and gone 1.2 pixels from it; the factor 0.06 keeps them
    // faint behind the text.
    fill(canvas, shape::grow(card, -2.5f), [](float x, float y) {
        const float edge = std::max(0.0f, 1.0f - honeycombDistance(x, y, 16) / 1.2f);
        return scaled(palette::honey, edge * 0.06f);
    });

    // Heading.
    Canvas jar(34, 34);
    paintHoneyJar(jar, 0, 0, 34);
    composite(canvas, jar, 18, 10);
    // drawText gives back where the heading ends, so the French one follows it at any width.
    const int headingEnd = drawText(canvas, faces.heading, 58, 36, "How to play", kHeading);
    drawText(canvas, faces.headingFrench, headingEnd + 14, 36, "Comment jouer", kFrenchInk);
    paintLeaf(canvas, 494, 16, 22, 9, 2.5f);
    paintLeaf(canvas, 494, 16, 24, 10, 1.8f);

    // The goal.
    paintGoal(canvas, faces, 54, {paintMagicKey, paintExitDoor},
              "Find every magic key, then walk through the exit door.",
              "Trouvez toutes les cl\u00e9s magiques, puis passez la porte de sortie.");
    paintGoal(canvas, faces, 88, {paintHoneyJar}, "Honey gives you one more life.",
              "Le miel vous donne une vie de plus.");
    paintGoal(canvas, faces, 122, {paintHazard, paintProjectile}, "Avoid traps and projectiles: they cost lives.",
              "\u00c9vitez les pi\u00e8ges et les projectiles : ils co\u00fbtent des vies.");
    fill(canvas, shape::capsule(24, 160, 488, 160, 0.8f), rgb(236, 180, 80, 0.6f));

    // The controls, in two columns.
    const Input mouseLeft{"", 1}, mouseRight{"", 2}, mouseWheel{"", 3}, mouse{"", 0};
    // Six rows of 32 pixels start at 172, so the last begins at 332 and its French baseline is at
    // 353, inside the card's lower edge at 380.
    const float left = 22, right = 268, top = 172, step = 32;
    // An up arrow is E2 86 91 in UTF-8, so paintKeyCap picks the arrow face. "Esc" is three bytes
    // long as well, but its first byte is not E2, so it keeps the word face.
    paintControl(canvas, faces, left, top, left + 112, {{"R"}, {"\u2191"}, mouseLeft}, "Forward", "Avancer");
    paintControl(canvas, faces, left, top + step, left + 112, {{"F"}, {"\u2193"}}, "Back", "Reculer");
    // The fullest row: four caps of at least 18 pixels with their gaps take about 88 of the 112
    // before the label.
    paintControl(canvas, faces, left, top + 2 * step, left + 112, {{"D"}, {"\u2190"}, {"G"}, {"\u2192"}},
                 "Step sideways", "Pas de c\u00f4t\u00e9");
    paintControl(canvas, faces, left, top + 3 * step, left + 112, {{"Space"}, {"Shift"}, mouseRight}, "Jump", "Sauter");
    paintControl(canvas, faces, left, top + 4 * step, left + 112, {mouse}, "Turn and look", "Tourner et regarder");
    // These arrows show mouse movement and are not keys, so they are drawn bare, just right of the
    // pictogram, which ends near left + 16.
    drawText(canvas, faces.arrow, int(left + 22), int(top + 4 * step + 14), "\u2194 \u2195", kInk);
    paintControl(canvas, faces, left, top + 5 * step, left + 112, {mouseWheel, {"PgUp"}, {"PgDn"}}, "Zoom", "Zoom");
    // With two caps at most in a row, this column needs only 84 pixels before its labels, leaving
    // more for the text.
    paintControl(canvas, faces, right, top, right + 84, {{"T"}, {"Home"}}, "First person", "Premi\u00e8re personne");
    paintControl(canvas, faces, right, top + step, right + 84, {{"E"}, {"End"}}, "Third person",
                 "Troisi\u00e8me personne");
    paintControl(canvas, faces, right, top + 2 * step, right + 84, {{"Esc"}, {"F2"}}, "Back to the menu",
                 "Retour au menu");
    paintControl(canvas, faces, right, top + 3 * step, right + 84, {{"F3"}}, "Restart the level",
                 "Recommencer le niveau");
    paintControl(canvas, faces, right, top + 4 * step, right + 84, {{"U"}}, "Quit the game", "Quitter le jeu");
    paintControl(canvas, faces, right, top + 5 * step, right + 84, {{"Return"}}, "Skip this page", "Passer cette page");
    // Only the corners outside the rounded card are empty, and they turn black.
    return flatten(canvas, rgb(0, 0, 0));
}

}  // namespace contentgen
