// The early ends of the process: critical errors, the immediate quit, and
// the restart that follows a change of video settings.
#pragma once

// Drops the engine device: its driver, then its window, which is closed on
// every system; nothing when there is none. Each end of the process that
// lets go of the device goes through it, after the sounds where that end
// releases them.
void system_releaseDevice();

// Both print "CRITICAL ERROR : " and the message on standard error, keep it
// readable (the console's pause on Windows) and end with status 1; the first
// also releases the device.
[[noreturn]] void system_criticalError(const char* message);
[[noreturn]] void system_criticalErrorFormat(const char* format, const char* argument);
// Releases the device and ends with status 0.
[[noreturn]] void system_quit();

// Runs the program again, marked as a restart after the options' Validate
// (restartAfterOptionsVariable in the environment); when it cannot, says so
// and ends with status 1.
extern const char* const restartAfterOptionsVariable;  // environment variable naming such a restart
[[noreturn]] void system_restart(const char* programPath);
