// The skybox around the menu and every level: one image for all six faces,
// or six face images, from a named folder under skybox/day or skybox/night.
#include "effects/stuff.h"

#include "loaders/loaders.h"
#include "shell/engine.h"
#include "shell/errors.h"

#include <cstdio>
#include <string>

using namespace irr;

static std::string skyboxPath(const char* format, const char* folder, const char* name) {
    int length = std::snprintf(nullptr, 0, format, folder, name, "jpg");
    std::string path(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&path[0], path.size(), format, folder, name, "jpg");
    path.resize(static_cast<size_t>(length));
    return path;
}

// A sky picture the engine's loader can read safely; a damaged one ends the
// game, naming it.
static video::ITexture* skyTexture(const std::string& path) {
    if (!loader_isLoadablePicture(path.c_str())) system_criticalErrorFormat("Can't load this file : %s", path.c_str());
    return driver->getTexture(path.c_str());
}

scene::ISceneNode* stuff_createSkyBox(const char* name, const char* folder) {
    if (!name) return nullptr;

    std::string all = skyboxPath("%s/%s/all.%s", folder, name);
    std::string top = skyboxPath("%s/%s/top.%s", folder, name);
    std::string bottom = skyboxPath("%s/%s/bottom.%s", folder, name);
    std::string left = skyboxPath("%s/%s/left.%s", folder, name);
    std::string right = skyboxPath("%s/%s/right.%s", folder, name);
    std::string front = skyboxPath("%s/%s/front.%s", folder, name);
    std::string back = skyboxPath("%s/%s/back.%s", folder, name);

    io::IFileSystem* files = device->getFileSystem();
    video::ITexture* faces[6];  // top, bottom, left, right, front, back
    if (files->existFile(all.c_str())) {
        // A sky without features can use one image everywhere.
        video::ITexture* everywhere = skyTexture(all);
        for (video::ITexture*& face : faces) face = everywhere;
    } else {
        const std::string* checkOrder[] = {&back, &front, &right, &left, &bottom, &top};
        for (const std::string* path : checkOrder)
            if (!files->existFile(path->c_str()))
                system_criticalErrorFormat("Can't find this file : %s", path->c_str());
        const std::string* faceOrder[] = {&top, &bottom, &left, &right, &front, &back};
        for (int i = 0; i < 6; ++i) faces[i] = skyTexture(*faceOrder[i]);
    }
    return sceneManager->addSkyBoxSceneNode(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5], nullptr, -1);
}
