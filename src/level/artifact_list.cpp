// The level's artifact list: every artifact and projectile record in the
// order of creation, grown with spare room because shooters keep adding
// projectiles for as long as the level is played, and a skip chain that lets
// the play step pass over the projectiles that have long vanished. Records
// of vanished projectiles are dropped now and then, so that the list does
// not grow with the time spent in a level.
#include "level/level.h"

#include "shell/errors.h"

#include <cstdlib>
#include <vector>

Artifact** artifactList = nullptr;
int artifactCount = 0;

// Both live for one level, like the list, and go with it.
static int artifactCapacity = 0;  // entries allocated in artifactList
// For each entry, where a walk goes on: itself while its record may still
// have a node; past it, a later index such that every entry in between has
// lost its node for good (a node, once removed, never comes back).
static std::vector<int> skipTo;
// Entries after the last compaction; the list is compacted once it has
// grown to twice that (plus some room), so a step pays O(1) for it on average.
static int countAfterCompaction = 0;
static const int compactionSlack = 64;

void artifact_append(Artifact* artifact) {
    if (artifactCount == artifactCapacity) {
        int capacity = artifactCapacity > 0 ? artifactCapacity * 2 : 16;
        auto grown = static_cast<Artifact**>(std::realloc(artifactList, sizeof(Artifact*) * static_cast<size_t>(capacity)));
        if (!grown) system_criticalError("artifact_append : out of memory");
        artifactList = grown;
        artifactCapacity = capacity;
    }
    artifactList[artifactCount] = artifact;
    skipTo.push_back(artifactCount);
    ++artifactCount;
}

void artifact_clearList() {
    if (artifactCount <= 0) return;
    for (int i = 0; i < artifactCount; ++i) {
        delete artifactList[i];
        artifactList[i] = nullptr;
    }
    std::free(artifactList);
    artifactList = nullptr;
    artifactCount = 0;
    artifactCapacity = 0;
    skipTo.clear();
    countAfterCompaction = 0;
}

void artifact_dropVanishedProjectiles() {
    if (artifactCount < 2 * countAfterCompaction + compactionSlack) return;
    int kept = 0;
    for (int i = 0; i < artifactCount; ++i) {
        Artifact* artifact = artifactList[i];
        if (artifact->isProjectile && !artifact->node) {
            delete artifact;
            continue;
        }
        artifactList[kept++] = artifact;
    }
    for (int i = kept; i < artifactCount; ++i) artifactList[i] = nullptr;
    artifactCount = kept;
    skipTo.resize(static_cast<size_t>(kept));
    for (int i = 0; i < kept; ++i) skipTo[static_cast<size_t>(i)] = i;
    countAfterCompaction = kept;
}

int artifact_nextActive(int from) {
    if (from < 0) from = 0;
    if (from >= artifactCount) return artifactCount;
    int found = from;
    while (found < artifactCount) {
        if (skipTo[found] != found) {
            found = skipTo[found];
        } else if (artifactList[found]->node) {
            break;
        } else {
            skipTo[found] = found + 1;
            ++found;
        }
    }
    // Every entry passed on the way now leads straight to the one found.
    for (int i = from; i < found;) {
        int next = skipTo[i];
        skipTo[i] = found;
        i = next;
    }
    return found;
}
