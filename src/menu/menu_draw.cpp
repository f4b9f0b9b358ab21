// The menu's 2D overlay, drawn over the turning background each frame: the
// current screen's images and lines, the pointer and the credit line. It also
// records the layout that the next step hit-tests against.
#include "menu/menu.h"

#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/input.h"

using namespace irr;

static const video::SColor lineWhite(255, 255, 255, 255);
static const video::SColor lineHighlight(255, 175, 175, 175);
static const video::SColor creditColor(255, 255, 226, 150);
static const video::SColor creditShadow(170, 0, 0, 0);
static const video::SColor refusalColor(255, 255, 140, 110);

// Start-up hands over no font when fontcourier.bmp does not decode; the
// skin's own font then keeps the menu usable.
static gui::IGUIFont* textFont() {
    if (menuFont) return menuFont;
    return guiEnvironment ? guiEnvironment->getSkin()->getFont() : nullptr;
}

static int textureWidth(video::ITexture* texture) { return static_cast<int>(texture->getOriginalSize().Width); }
static int textureHeight(video::ITexture* texture) { return static_cast<int>(texture->getOriginalSize().Height); }

static int lineTop(int line) { return menuPanel.UpperLeftCorner.Y + 10 + 20 * (line + menuScroll); }

// Lines wholly above or below the window draw nothing visible; skipping
// them keeps a long level list cheap.
static bool lineOffWindow(int line) {
    int top = lineTop(line);
    int tallest = 20;
    if (textureHoneySmall && textureHeight(textureHoneySmall) > tallest) tallest = textureHeight(textureHoneySmall);
    if (gui::IGUIFont* textDrawer = textFont()) {
        int textHeight = static_cast<int>(textDrawer->getDimension(L"Ag").Height);
        if (textHeight > tallest) tallest = textHeight;
    }
    return top >= screenHeight || top + tallest <= 0;
}

static void drawLineIn(int line, int column, const core::stringw& text, video::SColor color) {
    gui::IGUIFont* textDrawer = textFont();
    if (!textDrawer || lineOffWindow(line)) return;
    core::rect<s32> box(column, lineTop(line), menuPanel.LowerRightCorner.X, menuPanel.LowerRightCorner.Y);
    textDrawer->draw(text, box, color, false, false, nullptr);
}

static void drawLine(int line, int column, const core::stringw& text) {
    drawLineIn(line, column, text, menu_getItemColor(line));
}

static core::stringw pick(const char* french, const char* english) {
    return core::stringw(menuFrench ? french : english);
}

video::SColor menu_getItemColor(int line) {
    int left = menuPanel.UpperLeftCorner.X;
    int top = menuPanel.UpperLeftCorner.Y;
    bool inside = mouseX > left + 10 && mouseY > top + 10 && mouseX < menuPanel.LowerRightCorner.X &&
                  mouseY < menuPanel.LowerRightCorner.Y;
    if (inside && (mouseY - top - 10) / 20 == line + menuScroll) return lineHighlight;
    return lineWhite;
}

static void drawTitleScreen() {
    system_drawImage(textureTitle, core::position2d<s32>(screenWidth / 2 - textureWidth(textureTitle) / 2, 20));

    // The hit area takes the title's size: it is wider than the panel image,
    // so the whole width of a line answers to the pointer.
    int left = screenWidth / 2 - textureWidth(textureTextBack) / 2;
    int top = screenHeight - textureHeight(textureTextBack) + 30;
    menuPanel = core::rect<s32>(left, top, left + textureWidth(textureTitle), top + textureHeight(textureTitle));
    system_drawImage(textureTextBack, core::position2d<s32>(left, top - 40));

    int column = left + 50;
    drawLine(0, column, pick("Jouer", "Play"));
    drawLine(1, column, core::stringw("Options"));
    drawLine(2, column, pick("Quitter", "Quit"));
    menuLineCount = 3;
}

// The level choice and the options share the full-window backdrop and panel.
static void beginListScreen() {
    system_drawImage(textureTextBack2, core::position2d<s32>(0, 0));
    menuPanel = core::rect<s32>(20, 0, screenWidth, screenHeight);
}

static void drawLevelScreen() {
    beginListScreen();
    int column = menuPanel.UpperLeftCorner.X + 10;

    // The hint depends on the line count of the frame before; it is the same
    // list unless the menu was just entered.
    core::stringw back = pick("Retour", "Back");
    if (menuPanel.UpperLeftCorner.Y + 30 * menuLineCount + 50 > screenHeight)
        back += pick(" (utiliser le scroll de la souris pour descendre)", " (use the mouse scroll to go down)");
    drawLine(0, column, back);

    int count = 0;
    for (; menuSaves && menuSaves[count] != -1; ++count) {
        int line = count + 2;
        core::stringw label = pick("Niveau ", "Level ");
        label += count + 1;
        drawLine(line, column, label);
        if (lineOffWindow(line)) continue;
        int lives = menuSaves[count];
        for (int j = 0; j < lives; ++j) {
            int x = menuPanel.UpperLeftCorner.X + 100 + 20 * j;
            if (x >= screenWidth) break;
            system_drawImage(textureHoneySmall, core::position2d<s32>(x, lineTop(line)));
        }
    }
    menuLineCount = count - 1;
}

static core::stringw driverLabel(int driverType) {
    if (driverType == 2) return pick("Pilote OpenGL", "OpenGL driver");
    if (driverType == 6)
        return pick("Pilote DirectX9 si Windows, OpenGL sinon", "DirectX9 driver if Windows, OpenGl else");
    return pick("Rendu logiciel (deconseille)", "Software rendering (not advised)");
}

static core::stringw playerLabel(int mode) {
    if (mode == 0) return pick("Joueur : haute qualite", "Player : high quality");
    if (mode == 1) return pick("Joueur : normal", "Player : normal");
    return pick("Joueur : remplace par un livre (mode sans echec)", "Player : replaced by a book (failsafe mode)");
}

static void drawOptionsScreen() {
    beginListScreen();
    int column = menuPanel.UpperLeftCorner.X + 10;

    drawLine(0, column, pick("Annuler et retour", "Cancel and back"));
    drawLine(1, column, pick("Valider", "Validate"));

    // Read every frame, so a click shows its effect in the next frame.
    core::stringw resolution = pick("Resolution graphique :", "Graphic resolution :");
    resolution += settings_get(SETTING_WINDOW_SIZE_X);
    resolution += "x";
    resolution += settings_get(SETTING_WINDOW_SIZE_Y);
    drawLine(3, column, resolution);

    drawLine(4, column,
             settings_isOn(SETTING_IS_FULLSCREEN) ? pick("Mode plein ecran", "Fullscreen mode")
                                                  : pick("Mode fenetre", "Windowed mode"));

    core::stringw depth = pick("Qualite couleur :", "Color depth :");
    depth += settings_get(SETTING_DISPLAY_BITS);
    drawLine(5, column, depth);

    drawLine(6, column,
             settings_isOn(SETTING_LIGHT) ? pick("Nuit (effets de lumieres)", "Night (lights effects)")
                                          : pick("Jour (pas d'effets de lumiere)", "Day (no lights effects)"));

    // Each language is named in its own tongue, whatever the menu speaks.
    drawLine(7, column, core::stringw(settings_isOn(SETTING_LANGUAGE) ? "Langue francaise" : "English language"));

    drawLine(8, column, driverLabel(settings_get(SETTING_DRIVER_TYPE)));

    drawLine(9, column,
             settings_isOn(SETTING_CREATE_MIP_MAP)
                 ? pick("Generation de textures MipMap", "MipMapping activated")
                 : pick("Pas de generation de textures MipMap", "MipMapping unactivated"));

    drawLine(10, column, playerLabel(settings_get(SETTING_MESH_PLAYER_MODE)));
    // Recorded without the controls line below, which the click test adds.
    menuLineCount = 9;

    drawLine(optionsControlsLine, column,
             pick("Commandes (touches, manette, souris)", "Controls (keys, gamepad, mouse)"));
}

static void drawControlsScreen() {
    beginListScreen();
    int column = menuPanel.UpperLeftCorner.X + 10;
    int last = menu_controlsLastLine();
    for (int line = 0; line <= last; ++line) {
        core::stringw text = menu_controlsLineText(line).c_str();
        // Line 1 tells why a key was refused; it is not a line to click.
        if (line == 1)
            drawLineIn(line, column, text, refusalColor);
        else
            drawLine(line, column, text);
    }
    menuLineCount = last - 1;
}

// The game's name and version in the bottom-right corner, over the pointer.
static void drawCreditLine() {
    gui::IGUIFont* textDrawer = textFont();
    if (!textDrawer) return;
    core::stringw credit = "Ambergrove ";
    credit += AMBERGROVE_VERSION;
    core::dimension2d<u32> size = textDrawer->getDimension(credit.c_str());
    int x = screenWidth - static_cast<int>(size.Width) - 6;
    int y = screenHeight - static_cast<int>(size.Height) - 3;
    // A soft shadow keeps it readable over a bright sky and over the panels.
    textDrawer->draw(credit, core::rect<s32>(x + 1, y + 1, screenWidth, screenHeight), creditShadow, false, false,
                     nullptr);
    textDrawer->draw(credit, core::rect<s32>(x, y, screenWidth, screenHeight), creditColor, false, false, nullptr);
}

void menu_draw() {
    if (menuScreen == MENU_TITLE)
        drawTitleScreen();
    else if (menuScreen == MENU_LEVELS)
        drawLevelScreen();
    else if (menuScreen == MENU_OPTIONS)
        drawOptionsScreen();
    else if (menuScreen == MENU_CONTROLS)
        drawControlsScreen();

    system_drawImage(textureMouse, core::position2d<s32>(mouseX, mouseY));
    drawCreditLine();
}
