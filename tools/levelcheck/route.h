// Routes: a level played as held keys, turns and jumps over time, in a small
// text format kept beside the levels (content/routes/levelN.route), and the
// runner that plays one through the game's own level loading and play step
// on a null device whose clock advances by hand, so a run is the same every
// time.
//
// The format, one command a line, '#' starts a comment:
//   hold SECONDS KEY[+KEY...]  hold these keys for that long; keys are
//                              forward, back, left, right, jump
//   wait SECONDS               hold nothing
//   until SECONDS [every P]    hold nothing until the level has been played
//                              that long (to meet a moving artifact or a
//                              volley at its time, whatever came before);
//                              with every P, a moment that comes round every
//                              P seconds: a player who arrives after it waits
//                              for its next turn, as one watching would
//   face DEGREES               turn with the mouse to that heading: 0 looks
//                              along -Z (the start), 90 along -X, -90 along
//                              +X, 180 along +Z
//   turn DEGREES               turn by that much, positive to the right
//                              (towards +X from the start heading)
//   aim X Z                    turn with the mouse towards the point (X, Z)
//                              of the level, seen from where the player
//                              stands: a player heading for a landmark
#pragma once

#include <irrlicht.h>

#include <map>
#include <string>
#include <vector>

enum RouteKey { ROUTE_FORWARD = 1, ROUTE_BACK = 2, ROUTE_LEFT = 4, ROUTE_RIGHT = 8, ROUTE_JUMP = 16 };

struct RouteCommand {
    enum Kind { HOLD, UNTIL, FACE, TURN, AIM } kind;
    double seconds;  // HOLD: how long (a wait holds no key); UNTIL: the play time to wait for
    double period;   // UNTIL: the moment comes round this often (0: once)
    unsigned keys;   // HOLD: RouteKey bits
    double degrees;  // FACE: the heading; TURN: the change
    double x, z;     // AIM: the landmark
    int line;        // where it stands in the file, for messages
};

struct Route {
    std::vector<RouteCommand> commands;
};

// Reads a route's text; false with a message naming the line on a fault.
bool route_parse(const std::string& text, Route& route, std::string& error);
bool route_readFile(const std::string& path, Route& route, std::string& error);

// The camera may stand pulled in past half its distance, or fail to see the
// head, on at most this share of a route's frames.
const double CAMERA_TROUBLE_GOAL = 0.05;

// What one run of a route did.
struct RouteRun {
    bool completed = false;             // an exit opened: the next level, or the end of the game
    bool restarted = false;             // the level restarted (a fall, no lives left)
    bool exitTouched = false;           // the player reached an exit at least once
    int livesLeft = 0;                  // when the run ended
    int livesLost = 0;                  // lives taken on the way (not the last: the restart gives them back first)
    std::map<std::string, int> lostTo;  // livesLost by what took them: "artifact N (file)", shots by their shooter
    int keysCollected = 0;              // when the run ended (0 after a completion: use keysAtExit)
    int keysAtExit = 0;                 // keys held at the completing touch
    int keysInLevel = 0;                // keys the exits ask for
    double seconds = 0;                 // play time until the run ended
    irr::core::vector3df endPosition;
    std::string trace;                       // one line per command when asked for
    std::vector<irr::core::vector3df> path;  // the player's place every frame, when asked for
    int frames = 0;                          // play frames the run took
    // Where the player stood on each frame whose camera was pulled in past
    // half its distance, or still could not see the head.
    std::vector<irr::core::vector3df> cameraTroubles;
};

struct RouteOptions {
    int startLives = 3;           // a new game's lives
    bool keysOutOfReach = false;  // move every key away before play: the exit must stay shut
    bool trace = false;           // fill RouteRun::trace
    bool keepPath = false;        // fill RouteRun::path
    // A player's slips: every hold, wait and wait-until lasts up to this
    // share longer or shorter, and every face, turn and aim ends up to this
    // many degrees off, each drawn afresh from the seed.
    double holdError = 0;
    double faceError = 0;
    // Nobody starts walking at the level's first frame: the run first stands
    // still for a random time up to this many seconds, so that it meets the
    // shooters and rolling balls at any point of their cycle.
    double lateStart = 0;
    // Nor does anyone walk on the moment a turn ends: after every face, turn
    // and aim the run stands still for a random time up to this many seconds.
    double hesitation = 0;
    unsigned seed = 1;
};

// The play session: a null engine device working in a scratch folder that
// sees the data folder's files, the settings a route plays with, and the
// world's preload. One session at a time; runner_close removes it.
void runner_open(const std::string& dataDir);
void runner_close();
// Records a route for a designer: plays the level along waypoints
// ("X Z [jump=D]" walks there, jumping after D units; "wait", "until",
// "face" and '#' lines pass through) and writes the keys and turns that got
// there as route text. False with a message when a line cannot be read.
bool runner_record(int level, const std::string& waypoints, std::string& routeText, std::string& error);
// Loads level `level` through the game's own level loading, as a run
// starts it (the clock at the run's start, the player at its start height),
// and leaves it before its first step (every artifact at its first point)
// to be looked at until runner_clearLevel.
void runner_loadLevel(int level);
void runner_clearLevel();
// Plays level `level` with the route from a fixed clock and a settled
// player; the scene is cleared again afterwards.
RouteRun runner_play(int level, const Route& route, const RouteOptions& options = RouteOptions());

struct Artifact;
// How the checker names artifact `index` (from 0) of the loaded level in
// every report: "artifact N (file)", N counted from 1 as in data.xml.
std::string runner_artifactLabel(int index);
// Whether touching the artifact takes lives (its consequence type).
bool runner_hurts(const Artifact& artifact);
// Whether the artifact fires volleys.
bool runner_shoots(const Artifact& artifact);
