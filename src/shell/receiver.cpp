// The event receiver: records keyboard and mouse state for the modules to
// poll once per frame, and lets every event through to the engine.
#include "shell/system.h"

bool keysDown[256];
int mouseX = 0;
int mouseY = 0;
bool mouseLeftDown = false;
bool mouseRightDown = false;
float mouseWheel = 0.0f;

MyEventReceiver::~MyEventReceiver() {}

bool MyEventReceiver::OnEvent(const irr::SEvent& event) {
    if (event.EventType == irr::EET_KEY_INPUT_EVENT) {
        unsigned key = event.KeyInput.Key;
        if (key < 256) keysDown[key] = event.KeyInput.PressedDown;
    } else if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        switch (event.MouseInput.Event) {
            case irr::EMIE_LMOUSE_PRESSED_DOWN: mouseLeftDown = true; break;
            case irr::EMIE_RMOUSE_PRESSED_DOWN: mouseRightDown = true; break;
            case irr::EMIE_LMOUSE_LEFT_UP: mouseLeftDown = false; break;
            case irr::EMIE_RMOUSE_LEFT_UP: mouseRightDown = false; break;
            case irr::EMIE_MOUSE_MOVED:
                mouseX = event.MouseInput.X;
                mouseY = event.MouseInput.Y;
                break;
            case irr::EMIE_MOUSE_WHEEL:
                // Only the direction counts; a zero value is taken as a step back.
                mouseWheel += event.MouseInput.Wheel > 0 ? 1.0f : -1.0f;
                break;
            default: break;
        }
    }
    return false;
}
