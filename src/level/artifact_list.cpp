// The level's artifact list: every artifact and projectile record in the
// order of creation, grown with spare room because shooters keep adding
// projectiles for as long as the level is played, and a skip chain that lets
// the play step pass over the projectiles that have long vanished. Records
// of vanished projectiles are dropped now and then, so that the list does
// not grow with the time spent in a level.
#include "level/level.h"

#include <algorithm>
#include <vector>

std::vector<std::unique_ptr<Artifact>> artifactList;
int artifactCount = 0;

// Both live for one level, like the list, and go with it.
// For each entry, where a walk goes on: itself while its record may still
// have a node; past it, a later index such that every entry in between has
// lost its node for good (a node, once removed, never comes back).
static std::vector<int> skipTo;
// Entries after the last compaction; the list is compacted once it has
// grown to twice that (plus some room), so a step pays O(1) for it on average.
static int countAfterCompaction = 0;
static const int compactionSlack = 64;

void artifact_append(Artifact* artifact) {
    // The vector doubles its room as shooters keep adding projectiles; the
    // records themselves never move, so a record in hand stays valid.
    artifactList.emplace_back(artifact);
    skipTo.push_back(artifactCount);
    ++artifactCount;
}

void artifact_clearList() {
    artifactList.clear();
    artifactList.shrink_to_fit();
    artifactCount = 0;
    skipTo.clear();
    countAfterCompaction = 0;
}

void artifact_dropVanishedProjectiles() {
    if (artifactCount < 2 * countAfterCompaction + compactionSlack) return;
    // Keeps the order of the others.
    artifactList.erase(std::remove_if(artifactList.begin(), artifactList.end(),
                                      [](const std::unique_ptr<Artifact>& artifact) {
                                          return artifact->isProjectile && !artifact->node;
                                      }),
                       artifactList.end());
    artifactCount = static_cast<int>(artifactList.size());
    skipTo.resize(artifactList.size());
    for (int i = 0; i < artifactCount; ++i) skipTo[static_cast<size_t>(i)] = i;
    countAfterCompaction = artifactCount;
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
