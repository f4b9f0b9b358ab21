// Fuzz target: pictures by name, as the game asks about every picture it
// loads and the mesh check about every picture a material names. The first
// byte picks the name the rest is written under: extensions of each kind
// the engine's loaders claim, in either case, none at all, and a .bmp link
// to a .tga file. What the check lets through, the engine's driver loads as
// it loads any texture (its loader by the extension, then, should that give
// up, every loader that recognises the contents); nothing may fault or hang.
#include "fuzz_support.h"

#include "loaders/loaders.h"
#include "shell/engine.h"

#include <unistd.h>

namespace {

struct Name {
    const char* written;  // the file the input is written as
    const char* asked;    // the name asked about and loaded
};

const Name names[] = {
    {"p.bmp", "p.bmp"}, {"p.BMP", "p.BMP"},     {"p.jpg", "p.jpg"}, {"p.JPEG", "p.JPEG"},
    {"p.tga", "p.tga"}, {"p.png", "p.png"},     {"p.pcx", "p.pcx"}, {"p.psd", "p.psd"},
    {"p", "p"},         {"p.bmp.x", "p.bmp.x"}, {"t.tga", "l.bmp"},
};
const size_t nameCount = sizeof names / sizeof names[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterWorkingFolder();
    fuzz::createNullDevice();
    if (symlink("t.tga", "l.bmp") != 0) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Name& name = names[data[0] % nameCount];
    fuzz::writeInput(name.written, data + 1, size - 1);
    if (loader_isLoadablePicture(name.asked)) driver->getTexture(name.asked);
    driver->removeAllTextures();
    unlink(name.written);
    return 0;
}
