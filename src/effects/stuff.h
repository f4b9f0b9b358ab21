// Scene effects: the skybox.
#pragma once

#include <irrlicht.h>

// Adds the named skybox from folder/name (all.jpg or the six faces);
// nothing for an absent name.
irr::scene::ISceneNode* stuff_createSkyBox(const char* name, const char* folder);
