// The player's nodes and the position other modules read.
#include "player/player.h"

irr::scene::IAnimatedMeshSceneNode* playerNodes[4] = {nullptr, nullptr, nullptr, nullptr};
double playerWidth = 0.0;

irr::core::vector3df player_getPosition() { return playerNodes[0]->getPosition(); }
