// The level checker's fairness checks: a level should hurt only where it
// shows danger, and never where it sends the player to stand. Each check
// loads the level through the game's own loading and asks the game's own
// rules (the touch test, the volleys, the projectiles' flight):
//
// - a hazard whose touch zone reaches more than FAIRNESS_REACH_MARGIN past
//   what is drawn of it: its mesh, or a danger mark on the ground (world
//   faces textured with a picture whose name starts with "zone_");
// - a key, honey pot or book lying in a hazard's touch zone, or where a
//   player standing to take it is hit by a shooter's volley;
// - a start where a player standing still is hit by a volley;
// - a start where the world stands between the camera and the player;
// - faces of the world mesh lying in one plane on top of each other: of
//   different materials they flicker as the depth test picks one or the
//   other, and so do faces of one material cut differently once the night's
//   lights shade their corners.
// - a crack between two floors narrower than the player, where one who
//   comes down in it is held above the water.
#pragma once

#include <string>
#include <vector>

// How far, in world units, a touch zone may reach past the drawn hazard
// beyond the half-width of the player as drawn.
constexpr double FAIRNESS_REACH_MARGIN = 12.0;

// The fairness problems of level `level` in the open session (runner_open),
// one line each, naming the artifact ("artifact N (file)") or the place.
std::vector<std::string> fairness_check(int level);

// A map of level `level`'s floors from above, one character a `cell`-unit
// square: '#' where a player standing still is hit by the next volley of a
// resting shooter, '.' where not, '*' a shooter, 'K' a key, 'H' honey, 'X'
// another hazard, blank where there is no floor. A designer's view of where
// a level lets the player stop.
std::string fairness_shotMap(int level, float cell);
