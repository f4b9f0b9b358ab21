// Small worlds and player meshes built in code for the world, player and
// camera tests: meshes made of axis-aligned boxes, put in the engine's mesh
// cache under a file name (with an empty file of that name beside them, so
// the existence checks pass).
#pragma once

#include <irrlicht.h>

#include <string>
#include <vector>

struct FixtureBox {
    irr::core::vector3df min;
    irr::core::vector3df max;
};

// A one-frame mesh of the boxes (outward faces, grey vertices), cached as name.
irr::scene::IAnimatedMesh* addBoxMesh(const std::string& name, const std::vector<FixtureBox>& boxes);

// Makes the boxes the level: the world node and its selector as level loading
// builds them (the setting "light" must exist).
void loadFixtureWorld(const std::string& name, const std::vector<FixtureBox>& boxes);

// Pieces of fixture worlds; floors are 10 thick, with their top at the height given.
FixtureBox floorAt(float height, float halfSize = 3000.0f);
