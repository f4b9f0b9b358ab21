// The gamepad's mapping onto the input state, fed through the event
// receiver as the engine delivers it (the whole pad at every device run),
// and the right stick's look in the player's update.
#include "fixtures.h"

#include "shell/engine.h"
#include "shell/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// The complete state of a pad, at rest by default. Bit n of buttons is button n, so several can be
// held at once.
struct Pad {
    int axes[6] = {0, 0, 0, 0, 0, 0};
    unsigned buttons = 0;
    int joystick = 0;
};

void send(const Pad& pad) {
    irr::SEvent event;
    // Zeroes the axes and fields not set below, so no stray stack values reach the receiver.
    std::memset(&event, 0, sizeof event);
    event.EventType = irr::EET_JOYSTICK_INPUT_EVENT;
    for (int i = 0; i < 6; ++i) event.JoystickEvent.Axis[i] = static_cast<irr::s16>(pad.axes[i]);
    event.JoystickEvent.ButtonStates = pad.buttons;
    event.JoystickEvent.Joystick = static_cast<irr::u8>(pad.joystick);
    // A new receiver for each event works because the input state lives in globals: what one event
    // presses, a later one can release.
    MyEventReceiver receiver;
    EXPECT_FALSE(receiver.OnEvent(event)) << "the engine sees every event too";
}

Pad stick(int axis, int value) {
    Pad pad;
    pad.axes[axis] = value;
    return pad;
}

Pad button(int number) {
    Pad pad;
    pad.buttons = 1u << number;
    return pad;
}

class Gamepad : public testing::Test {
protected:
    NullDevice engine{800, 600};
    void SetUp() override { reset(); }
    // The resting pad comes first so that the input code lets go of what it believes the pad
    // holds; clearing the key array alone would leave that record for the next test. The reset
    // then clears what the keyboard, mouse and pointer mode left.
    void TearDown() override {
        send(Pad{});
        reset();
    }
    static void reset() {
        std::memset(keysDown, 0, sizeof keysDown);
        mouseLeftDown = mouseRightDown = false;
        padDrivesPointer = false;
        padLookX = padLookY = 0;
    }
    // Lists the keys in ascending order, which is why expected lists of several keys are sorted
    // before comparing.
    static std::vector<int> heldKeys() {
        std::vector<int> held;
        for (int key = 0; key < 256; ++key)
            if (keysDown[key]) held.push_back(key);
        return held;
    }
};

TEST_F(Gamepad, InPlayEachStickDirectionAndButtonHoldsItsKey) {
    struct Case {
        const char* what;
        Pad pad;
        std::vector<int> keys;
    };
    // On the left stick, negative axis 1 is forward and negative axis 0 is left. The dead-zone
    // case sits one unit inside the threshold, and the trigger case shows that a resting axis need
    // not read 0.
    const Case cases[] = {
        {"left stick forward walks", stick(1, -32767), {irr::KEY_UP}},
        {"left stick back walks back", stick(1, 20000), {irr::KEY_DOWN}},
        {"left stick left strafes left", stick(0, -32768), {irr::KEY_LEFT}},
        {"left stick right strafes right", stick(0, 32767), {irr::KEY_RIGHT}},
        {"inside the dead zone nothing moves", stick(1, -padDeadZone + 1), {}},
        {"a trigger at rest (-32767 on axis 2) does nothing", stick(2, -32767), {}},
        {"A jumps", button(0), {irr::KEY_SPACE}},
        {"B is for the menu alone: a key bound to B or C must not answer to it", button(1), {}},
        {"shoulders zoom",
         [] {
             Pad p;
             p.buttons = 1u << 4 | 1u << 5;
             return p;
         }(),
         {irr::KEY_PRIOR, irr::KEY_NEXT}},
        {"Start goes back to the menu", button(7), {irr::KEY_ESCAPE}},
        {"Back pauses", button(6), {irr::KEY_KEY_P}},
        {"a diagonal holds both",
         [] {
             Pad p;
             p.axes[0] = 30000;
             p.axes[1] = -30000;
             return p;
         }(),
         {irr::KEY_UP, irr::KEY_RIGHT}},
    };
    for (const Case& c : cases) {
        send(c.pad);
        std::vector<int> expected = c.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, heldKeys()) << c.what;
        EXPECT_FALSE(mouseLeftDown) << c.what;
        // Besides checking the release, this gives the next case a clean start, so a key can't
        // carry over.
        send(Pad{});
        EXPECT_TRUE(heldKeys().empty()) << c.what << ": released with the stick or button";
    }
}

TEST_F(Gamepad, APadAtRestNeverReleasesWhatTheKeyboardHolds) {
    keysDown[irr::KEY_UP] = true;  // the keyboard walks
    send(Pad{});                   // sent at every device run
    send(Pad{});
    EXPECT_TRUE(keysDown[irr::KEY_UP]);
    // Pushing the stick makes the pad a holder of the same key, so its release clears the key even
    // though the keyboard set it first.
    send(stick(1, -32767));
    send(Pad{});  // the pad lets go of what it held itself
    EXPECT_FALSE(keysDown[irr::KEY_UP]);
}

TEST_F(Gamepad, InPlayTheButtonsFollowTheBindingsAndBackStillPauses) {
    const PadButtonKey bound[] = {{2, irr::KEY_KEY_J}, {0, irr::KEY_KEY_W}};
    // The call replaces the whole table: button 7 is not listed, so it holds nothing below, while
    // button 6 pauses without being listed.
    input_setPlayPadButtons(bound, 2);
    const std::pair<int, std::vector<int>> cases[] = {
        {2, {irr::KEY_KEY_J}}, {0, {irr::KEY_KEY_W}}, {7, {}}, {6, {irr::KEY_KEY_P}}};
    for (const auto& [number, keys] : cases) {
        send(button(number));
        EXPECT_EQ(keys, heldKeys()) << "button " << number;
        // padButtonsDown shows the raw buttons whatever their bindings: button 7 gives 128 though
        // it holds no key.
        EXPECT_EQ(1u << number, padButtonsDown);
        send(Pad{});
    }
    send(button(2));
    // Button 2 stays down while its action moves to button 3. The next event, with the same button
    // state, must release J, or the key would stay stuck.
    const PadButtonKey moved[] = {{3, irr::KEY_KEY_J}};
    input_setPlayPadButtons(moved, 1);
    send(button(2));
    EXPECT_TRUE(heldKeys().empty()) << "a button that lost its action lets its key go";
    send(Pad{});
    // The bindings are global and reset() doesn't touch them, so the usual ones are put back for
    // the other tests.
    const PadButtonKey usual[] = {{0, irr::KEY_SPACE}, {4, irr::KEY_PRIOR}, {5, irr::KEY_NEXT}, {7, irr::KEY_ESCAPE}};
    input_setPlayPadButtons(usual, 4);
}

TEST_F(Gamepad, OnlyTheFirstPadPlays) {
    Pad second = button(0);
    second.joystick = 1;
    send(button(0));
    // Without this release, the space key held by the first pad would hide whether the second one
    // pressed it.
    send(Pad{});  // the first pad lets go
    send(second);
    EXPECT_FALSE(keysDown[irr::KEY_SPACE]);
}

TEST_F(Gamepad, TheRightStickGivesTheLookOffsetOutsideItsDeadZone) {
    // Both ends of the signed range must give exactly 1 and -1, although -32768 lies one unit
    // further out than 32767.
    const std::pair<int, float> cases[] = {{0, 0.0f}, {padDeadZone - 1, 0.0f}, {32767, 1.0f}, {-32768, -1.0f}};
    for (auto [value, expected] : cases) {
        send(stick(padLookAxisX, value));
        EXPECT_FLOAT_EQ(expected, padLookX) << value;
        send(stick(padLookAxisY, value));
        EXPECT_FLOAT_EQ(expected, padLookY) << value;
        EXPECT_TRUE(heldKeys().empty()) << "the right stick walks nowhere";
    }
    // Halfway between the dead zone's edge and full tilt gives half the offset, so the scale
    // starts from 0 at the edge instead of jumping. With a dead zone of 8000, for instance, 20383
    // gives (20383 - 8000) / 24767, about 0.5. The tolerance covers the integer division.
    send(stick(padLookAxisX, (32767 + padDeadZone) / 2));
    EXPECT_NEAR(0.5f, padLookX, 0.01f);
}

TEST_F(Gamepad, InTheMenuTheSticksMoveThePointerAndAClicks) {
    padDrivesPointer = true;
    mouseX = 400;
    mouseY = 300;
    timer->setTime(1000);
    // Also sets the time the next movement is measured from, here 1000 ms.
    send(Pad{});  // a stick at rest moves nothing, whenever the last event was
    EXPECT_EQ(400, mouseX);
    timer->setTime(1100);
    send(stick(0, 32767));  // a tenth of a second at full tilt: 800 / 1.5 / 10 pixels
    EXPECT_NEAR(453, mouseX, 1);
    timer->setTime(1200);
    // Vertical speed is the same as horizontal, about 53 pixels in 100 ms, and a negative axis
    // moves up: 300 - 53 = 247.
    send(stick(padLookAxisY, -32767));  // the right stick too
    EXPECT_NEAR(247, mouseY, 1);
    timer->setTime(5000);
    // 3.8 seconds have passed, which uncapped would be about 2027 pixels; the cap leaves 53, so
    // 247 becomes 300.
    send(stick(1, 32767));  // a long pause moves at most a tenth of a second's worth
    EXPECT_NEAR(300, mouseY, 1);
    // Twenty steps of about 53 pixels add up to over 1000, far more than the 453 to the left edge,
    // so the pointer must stop at 0.
    for (int i = 0; i < 20; ++i) {
        timer->setTime(5100 + 100 * i);
        send(stick(0, -32767));
    }
    EXPECT_EQ(0, mouseX) << "the pointer stays in the window";

    send(button(1));
    EXPECT_TRUE(keysDown[irr::KEY_KEY_B] && keysDown[irr::KEY_KEY_C]) << "B goes back or cancels";
    send(Pad{});

    send(button(padSelectButton));
    EXPECT_TRUE(mouseLeftDown);
    EXPECT_FALSE(keysDown[irr::KEY_SPACE]) << "in the menu A clicks instead of jumping";
    send(Pad{});
    EXPECT_FALSE(mouseLeftDown);

    // Set directly, so the pad has no claim on it: like the keys, a resting pad releases only a
    // click it made itself.
    mouseLeftDown = true;  // the real mouse's button
    send(Pad{});
    EXPECT_TRUE(mouseLeftDown) << "a pad at rest leaves the mouse alone";
}

}  // namespace
