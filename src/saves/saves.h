// Saved progress in saves.dat: the lives with which each reached level starts.
#pragma once

// New list of the file's entries ended by -1 (just -1 without a file; the
// levels recorded since start-up when the file is there but cannot be read);
// the caller releases it with delete[].
int* saves_load();
// Records the level (from 1) as reached with at least these lives. A file
// that is there but cannot be read is never written over: the record is
// kept for this run only, with a warning on standard error.
void saves_record(int level, int lives);
