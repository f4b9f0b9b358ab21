// The main menu: its textures and background scene, interaction with the
// three screens (title, level choice, options) and their drawing.
#pragma once

#include <irrlicht.h>

#include <string>

// Textures and font, loaded once by menu_preload and owned by the engine.
extern irr::gui::IGUIFont* menuFont;             // font of every menu text
extern irr::video::ITexture* textureTitle;       // title.bmp
extern irr::video::ITexture* textureTextBack;    // textback.bmp, panel behind the title screen's lines
extern irr::video::ITexture* textureTextBack2;   // textback2.bmp, background of the other screens
extern irr::video::ITexture* textureHoneySmall;  // honeysmall.bmp, one life in the level list
extern irr::video::ITexture* textureMouse;       // mouse.bmp, the pointer

// The menu's screens (menuScreen).
enum MenuScreen {
    MENU_TITLE = 0,     // the title with play, options and quit
    MENU_LEVELS = 1,    // the list of the levels reached
    MENU_OPTIONS = 2,   // the settings, validated or cancelled
    MENU_CONTROLS = 3,  // keys, gamepad buttons and mouse turning, opened from the options
};
const int optionsControlsLine = 11;  // the options' line that opens the controls, after their own lines

// Menu state; menu_load resets part of it at every visit.
extern bool menuFrench;                      // French texts, read at menu_load
extern int menuScreen;                       // the MenuScreen shown
extern int menuScroll;                       // scroll offset in lines, between -menuLineCount and 0
extern int menuLineCount;                    // line count recorded by the last drawing
extern irr::core::rect<irr::s32> menuPanel;  // text panel recorded by the last drawing
extern int* menuSaves;                       // progress list of this visit, ended by -1
extern bool menuClickArmed;                  // a left click may activate a line
extern int menuNextState;                    // state handed to the loop, 0 while the menu runs
extern int levelRegistered;                  // chosen level, -1 when none
extern int lifesRegistered;                  // lives of the chosen level, -1 when none

void menu_preload(irr::gui::IGUIFont* font);
void menu_load();

bool menu_update();
void menu_activateItem(int line);
int menu_getSelectedLevel();
int menu_getSelectedLifes();

void menu_draw();
irr::video::SColor menu_getItemColor(int line);

// The controls screen (menu_controls.cpp): menu_update and menu_draw hand it
// its clicks, the keys and buttons it waits for, and its lines.
void menu_openControls();
void menu_activateControlsItem(int line);
bool menu_controlsLineDoesSomething(int line);
bool menu_controlsAwaitInput();  // a line waits for a key or a button: nothing else answers meanwhile
void menu_followControlsInput();
int menu_controlsLastLine();
std::string menu_controlsLineText(int line);
