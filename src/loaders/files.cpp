// Whole-file reads through the engine's file system, bounded by a size the
// caller can live with: the engine reports a folder opened as a file with a
// huge size, and a buffer sized from that would not fit in memory.
#include "loaders/loaders.h"
#include "shell/engine.h"

bool loader_readWholeFile(const char* fileName, size_t maxSize, std::vector<unsigned char>& bytes) {
    bytes.clear();
    irr::io::IReadFile* file = device->getFileSystem()->createAndOpenFile(fileName);
    if (!file) return false;
    long size = file->getSize();
    bool complete = size >= 0 && static_cast<unsigned long>(size) <= maxSize;
    if (complete) {
        bytes.resize(static_cast<size_t>(size));
        complete = file->read(bytes.data(), static_cast<irr::u32>(bytes.size())) == static_cast<irr::s32>(bytes.size());
    }
    file->drop();
    if (!complete) bytes.clear();
    return complete;
}
