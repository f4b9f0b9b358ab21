// The early ends of the process (critical errors, the immediate quit) and
// the restart that follows a change of video settings.
#include "shell/errors.h"

#include "platform/platform.h"
#include "shell/engine.h"
#include "shell/folders.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void system_releaseDevice() {
    if (!device) return;
    device->drop();
    device = nullptr;
    // The driver has let go of the window's surface: now the window itself.
    platform_closeLeftOverWindows();
}

void system_criticalError(const char* message) {
    system_releaseDevice();
    std::fprintf(stderr, "CRITICAL ERROR : %s \n", message);
    std::fflush(stderr);
    platform_pause();
    std::exit(1);
}

void system_criticalErrorFormat(const char* format, const char* argument) {
    std::fprintf(stderr, "CRITICAL ERROR : ");
    std::fprintf(stderr, format, argument);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    platform_pause();
    std::exit(1);
}

void system_quit() {
    system_releaseDevice();
    std::fflush(stdout);
    std::exit(0);
}

void system_restart(const char* programPath) {
    // A run that was itself restarted got its path back in quotes; the file
    // to start is the path without them.
    std::string path = programPath;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    path = system_runnablePath(path);
    // The new run may go back to the old settings if the new ones open no window.
    platform_setEnvironment(restartAfterOptionsVariable, "1");
    std::string quoted = "\"" + path + "\"";
    char* arguments[2] = {&quoted[0], nullptr};
    std::fflush(stdout);
    std::fflush(stderr);
    platform_exec(path.c_str(), arguments);
    // Validate has written config.xml already; only the new start failed.
    system_criticalErrorFormat(
        "system_restart : the new settings are saved, but the game could not restart itself; "
        "start %s again",
        path.c_str());
}
