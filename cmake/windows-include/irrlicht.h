// The engine's header for the Windows build. On Windows it turns snprintf
// and swprintf into the C library's older _snprintf and _snwprintf, which
// leave a cut-off text without its ending zero and are no members of std::;
// the game uses the standard functions, so the two names are given back.
#include_next <irrlicht.h>
#undef snprintf
#undef swprintf
