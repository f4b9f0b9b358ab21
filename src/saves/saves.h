// Saved progress in saves.dat: the lives with which each reached level starts.
#pragma once

// New list of the file's entries ended by -1 (just -1 without a file);
// the caller releases it with delete[].
int* saves_load();
// Records the level (from 1) as reached with at least these lives.
void saves_record(int level, int lives);
