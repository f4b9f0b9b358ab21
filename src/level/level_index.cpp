// Which levels data.xml describes: the game asks before it moves on from a
// completed level, so that it never tries to build a level that is not there.
#include "level/level.h"

#include "shell/system.h"

#include <cstdio>

bool data_levelExists(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%d", level);
    irr::core::stringw wideName = name;
    irr::io::IXMLReader* reader = system_createXMLReader("data.xml");
    if (!reader) return false;
    bool found = false;
    while (!found && reader->read())
        found = reader->getNodeType() == irr::io::EXN_ELEMENT && !reader->isEmptyElement() &&
                wideName == reader->getNodeName();
    reader->drop();
    return found;
}
