// The game harness: the data folder copy and its config edits, the game
// under its own Xvfb, X input through xdotool, screen capture through Xlib,
// and the captured sound (the parts below it are in rig_support.cpp).
#include "game_harness.h"
#include "rig_internal.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// One GameHarness ties together a temporary folder, a private X server, at most one game process
// and one Xlib connection. Launching ends the earlier game, brings up the display if needed,
// writes the sound settings and then starts the program. A window must be waited for after each
// launch, because the waits set window_, and focus, pointer positions, cropping and closing depend
// on it. Key and button events go out through xdotool processes, while focus, window queries and
// pixels use the Xlib connection. X errors arrive through the shared lastXError, which callers
// clear before a request and read after it.
extern char** environ;

namespace fs = std::filesystem;

namespace e2e {

using namespace rig;

namespace {

// Names from parameterised tests hold '/'; keep the folder flat.
std::string folderName(std::string name) {
    // A parameterised case such as A/Menu.Opens/3 becomes A_Menu.Opens_3, so its files lie one
    // level below the artifact root.
    for (char& c : name)
        if (c == '/' || c == ' ' || c == '\\') c = '_';
    return name;
}

// X errors about a window that vanished between two calls are expected
// while the game restarts or quits; Xlib's default handler would end the
// test process.
int lastXError = 0;
// Xlib ignores the value returned here, and coming back at all is what keeps the test process
// alive. Only the latest error code is kept, and one-way requests report errors late, so callers
// use XSync before they read it.
int recordXError(Display*, XErrorEvent* event) {
    lastXError = event->error_code;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- GameHarness

GameHarness::GameHarness(const std::string& testName) : testName_(testName) {
    // GoogleTest has no current test outside a running case, such as in a global set-up, and the
    // name is then "unnamed".
    if (testName_.empty()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        testName_ = info ? std::string(info->test_suite_name()) + "." + info->name() : "unnamed";
    }
    testName_ = folderName(testName_);

    std::error_code ignored;
    // Runs of the same cases side by side (scripts/windows.sh --stress) each
    // keep their own.
    const char* artifacts = std::getenv("AMBERGROVE_E2E_ARTIFACTS");
    // An unset variable and an empty one both fall back to the folder compiled in. The case's
    // folder is emptied first so that files of an earlier run cannot pass for new ones; a second
    // harness with the same name therefore clears what the first has saved.
    artifactDir_ = std::string(artifacts && *artifacts ? artifacts : E2E_ARTIFACT_DIR) + "/" + testName_;
    fs::remove_all(artifactDir_, ignored);
    fs::create_directories(artifactDir_, ignored);

    std::string pattern = temporaryRoot() + "/ambergrove-e2e-XXXXXX";
    // mkdtemp replaces the six X characters in place, hence the writable pointer. On failure
    // tempDir_ stays empty, which is how the destructor and keepArtifacts know there is nothing to
    // copy or delete.
    if (!mkdtemp(&pattern[0])) {
        ADD_FAILURE() << "cannot make a temporary folder under " << temporaryRoot();
        return;
    }
    tempDir_ = pattern;
    dataDir_ = tempDir_ + "/data";
    std::error_code error;
    fs::copy(AMBERGROVE_DATA_DIR, dataDir_, fs::copy_options::recursive, error);
    if (error || !fs::exists(dataDir_ + "/config.xml"))
        ADD_FAILURE() << "cannot copy the generated data folder " << AMBERGROVE_DATA_DIR << ": " << error.message();
    display_.setLogPath(tempDir_ + "/xvfb.log");
}

GameHarness::~GameHarness() {
    // The order matters. The game ends first so that its files stop changing, the artifacts are
    // copied before the temporary folder goes, and the X connection is closed while its server
    // still lives, since Xlib by default ends the whole process when it loses a server.
    kill();
    keepArtifacts();
    closeXConnection();
    display_.stop();
    std::error_code ignored;
    if (!tempDir_.empty()) fs::remove_all(tempDir_, ignored);
}

void GameHarness::keepArtifacts() {
    if (!::testing::Test::HasFailure() || tempDir_.empty()) return;
    std::error_code ignored;
    for (const char* name :
         {"sound.wav", "data/config.xml", "data/saves.dat", "xvfb.log", "alsoft.conf", "openal.log"}) {
        // Only the last part of the name is kept at the destination, so data/config.xml is stored
        // as config.xml. Files that a run never produced are skipped.
        std::string from = tempDir_ + "/" + name;
        if (fs::exists(from))
            fs::copy_file(from, artifactDir_ + "/" + fs::path(name).filename().string(),
                          fs::copy_options::overwrite_existing, ignored);
    }
}

std::string GameHarness::path(const std::string& relative) const { return dataDir_ + "/" + relative; }

bool GameHarness::fileExists(const std::string& relative) const { return fs::exists(path(relative)); }

std::string GameHarness::readFile(const std::string& relative) const { return readWholeFile(path(relative)); }

void GameHarness::writeFile(const std::string& relative, const std::string& bytes) {
    std::error_code ignored;
    // Creating the parents first lets a test write into a subfolder that the generated data does
    // not have.
    fs::create_directories(fs::path(path(relative)).parent_path(), ignored);
    if (!writeWholeFile(path(relative), bytes)) ADD_FAILURE() << "cannot write " << path(relative);
}

void GameHarness::removeFile(const std::string& relative) {
    std::error_code error;
    // fs::remove returns false without an error when the file is absent, so removing a file that
    // is not there also fails the test.
    if (!fs::remove(path(relative), error)) ADD_FAILURE() << "cannot remove " << path(relative);
}

std::string GameHarness::int32Bytes(const std::vector<int32_t>& values) {
    std::string bytes;
    for (int32_t v : values) {
        // Going through unsigned makes the shifts well defined for negative values too: 258 gives
        // the bytes 02 01 00 00, and -2 gives FE FF FF FF.
        uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
    }
    return bytes;
}

// ---- config.xml: one key="value" per line, inside <int, <double, <string.

namespace {

// The offsets refer to the string that was split and go stale once that string is edited, so each
// edit below reads and splits the file afresh.
struct Line {
    size_t start;      // offset of the first byte
    size_t end;        // offset after the line end
    std::string text;  // without the line end
};

// Splits without losing any byte: each line starts where the one before ended. For "a\r\nb" the
// result is offsets 0 to 3 with text "a", then 3 to 4 with text "b"; a last line without a line
// end still counts, and empty input gives no lines.
std::vector<Line> splitLines(const std::string& bytes) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        size_t end = nl == std::string::npos ? bytes.size() : nl + 1;
        size_t textEnd = nl == std::string::npos ? bytes.size() : nl;
        if (textEnd > pos && bytes[textEnd - 1] == '\r') --textEnd;
        lines.push_back({pos, end, bytes.substr(pos, textEnd - pos)});
        pos = end;
    }
    return lines;
}

std::string trimLeft(const std::string& s) {
    size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? "" : s.substr(i);
}

// The line holding key="..." as its first thing, or -1.
int findKeyLine(const std::vector<Line>& lines, const std::string& key) {
    // The two extra characters are the equals sign and the opening quote, so a search for width
    // does not stop at widthMax. The first match in the file wins, whichever element it is in, and
    // a key that follows another on the same line is not found.
    for (size_t i = 0; i < lines.size(); ++i)
        if (trimLeft(lines[i].text).compare(0, key.size() + 2, key + "=\"") == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace

// The key's line, or a test failure when config.xml has none.
static bool keyLineOrFail(const std::vector<Line>& lines, const std::string& key, Line& found) {
    int i = findKeyLine(lines, key);
    if (i < 0) {
        ADD_FAILURE() << "config.xml has no line for " << key;
        return false;
    }
    found = lines[static_cast<size_t>(i)];
    return true;
}

bool GameHarness::setConfigValue(const std::string& key, const std::string& value) {
    std::string bytes = readFile("config.xml");
    Line line{};
    if (!keyLineOrFail(splitLines(bytes), key, line)) return false;
    // Only the bytes between the quotes change. In a line made of a tab and windowSizeX="1024",
    // the quotes are at offsets 13 and 18 from the line's start, so four bytes from offset 14 are
    // replaced. The value goes in as given, so characters that XML reserves must already be
    // escaped.
    size_t open = bytes.find('"', line.start);
    size_t close = bytes.find('"', open + 1);
    bytes.replace(open + 1, close - open - 1, value);
    writeFile("config.xml", bytes);
    return true;
}

std::string GameHarness::configValue(const std::string& key) const {
    std::string bytes = readFile("config.xml");
    std::vector<Line> lines = splitLines(bytes);
    int i = findKeyLine(lines, key);
    // Unlike the editing methods, a missing key is no test failure here. The caller cannot tell it
    // from a key whose value is empty.
    if (i < 0) return "";
    const std::string& text = lines[static_cast<size_t>(i)].text;
    size_t open = text.find('"');
    size_t close = text.find('"', open + 1);
    return close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
}

bool GameHarness::removeConfigKey(const std::string& key) {
    std::string bytes = readFile("config.xml");
    Line line{};
    if (!keyLineOrFail(splitLines(bytes), key, line)) return false;
    // The range runs past the line end, so no blank line is left behind.
    bytes.erase(line.start, line.end - line.start);
    writeFile("config.xml", bytes);
    return true;
}

bool GameHarness::addConfigKey(const std::string& element, const std::string& key, const std::string& value) {
    std::string bytes = readFile("config.xml");
    std::vector<Line> lines = splitLines(bytes);
    // A single CR LF anywhere in the file is enough to make the added line end that way too.
    std::string lineEnd = bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string text = trimLeft(lines[i].text);
        std::string opening = "<" + element;
        if (text.compare(0, opening.size(), opening) != 0) continue;
        // The name must be followed by a space, a tab or the end of the line, so that int does not
        // match a longer name such as integer. A tag closed right after its name is passed over as
        // well, since the new line has to land among the attributes of a tag that is still open.
        if (text.size() > opening.size() && text[opening.size()] != ' ' && text[opening.size()] != '\t') continue;
        // Indent like the element's first key line when there is one.
        std::string indent = "\t\t\t";
        if (i + 1 < lines.size() && lines[i + 1].text.find("=\"") != std::string::npos)
            indent = lines[i + 1].text.substr(0, lines[i + 1].text.find_first_not_of(" \t"));
        // Inserting at the end offset of the tag's line puts the key directly below it. The indent
        // is copied from the next line if that holds a key, and is three tabs otherwise.
        bytes.insert(lines[i].end, indent + key + "=\"" + value + "\"" + lineEnd);
        writeFile("config.xml", bytes);
        return true;
    }
    ADD_FAILURE() << "config.xml has no <" << element << " element";
    return false;
}

// ---- Display and process

bool GameHarness::startDisplay() {
    if (display_.started()) return true;
    if (!display_.start()) {
        ADD_FAILURE() << display_.failure();
        return false;
    }
    return openXConnection();
}

void GameHarness::stopDisplay() {
    // The game goes before the server it draws on, and the connection is closed before the server
    // is stopped.
    kill();
    closeXConnection();
    display_.stop();
}

bool GameHarness::openXConnection() {
    if (xDisplay_) return true;
    // The handler applies to the whole process and has to be in place before the window queries,
    // which may hit windows that have just been destroyed.
    XSetErrorHandler(recordXError);
    Display* x = XOpenDisplay(display_.name().c_str());
    if (!x) {
        ADD_FAILURE() << "cannot connect to Xvfb on " << display_.name();
        return false;
    }
    xDisplay_ = x;
    return true;
}

void GameHarness::closeXConnection() {
    if (xDisplay_) XCloseDisplay(static_cast<Display*>(xDisplay_));
    xDisplay_ = nullptr;
    // A window number means something only on the server that gave it, so it is forgotten along
    // with the connection.
    window_ = 0;
}

std::vector<std::string> GameHarness::toolEnvironment() const {
    return environmentWith({{"DISPLAY", display_.name()}});
}

std::vector<std::string> GameHarness::gameEnvironment(const LaunchOptions& options) {
    std::string conf = tempDir_ + "/alsoft.conf";
    std::vector<std::pair<std::string, std::string>> set = {{"DISPLAY", display_.name()}, {"ALSOFT_CONF", conf}};
    // An ALSOFT_DRIVERS inherited from the machine would take precedence over the drivers line in
    // the configuration file and could send the sound elsewhere.
    std::vector<std::string> remove = {"ALSOFT_DRIVERS"};
    if (options.sound == SoundSetup::Capture) {
        // With these settings a frame is one 16-bit sample and a second is 22050 frames, so two
        // sound marks 11025 apart are half a second of sound apart.
        writeWholeFile(conf,
                       "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=22050\n\n"
                       "[wave]\nfile=" +
                           soundPath() + "\n");
    } else {
        // The wave writer with no file to write to cannot open a device, as
        // a machine without a sound card cannot.
        writeWholeFile(conf, "[general]\ndrivers=wave\n\n[wave]\nfile=\n");
        set.push_back({"ALSOFT_DRIVERS", "wave"});
        // The audio library reports the device it could not open; that goes
        // to a log of its own, as it would go to a terminal nobody reads.
        set.push_back({"ALSOFT_LOGFILE", tempDir_ + "/openal.log"});
    }
    for (const auto& pair : options.extraEnvironment) set.push_back(pair);
    return environmentWith(set, remove);
}

void GameHarness::launch(const LaunchOptions& options) {
    kill();
    if (!startDisplay()) return;
    // Frames left from the previous run would otherwise be counted by soundMark and found by the
    // sound checks before the new game has played anything.
    std::remove(soundPath().c_str());
    ++runCount_;
    stdoutPath_ = artifactDir_ + "/run-" + std::to_string(runCount_) + ".stdout.txt";
    stderrPath_ = artifactDir_ + "/run-" + std::to_string(runCount_) + ".stderr.txt";
    // The old game's window number must not receive input meant for the new one.
    window_ = 0;

    ChildProcess::Options child;
    child.argv = {options.program.empty() ? std::string(AMBERGROVE_BINARY) : options.program};
    child.argv.insert(child.argv.end(), options.extraArguments.begin(), options.extraArguments.end());
    child.environment = gameEnvironment(options);
    child.workingDirectory = options.workingDirectory.empty() ? dataDir_ : options.workingDirectory;
    child.stdoutPath = stdoutPath_;
    child.stderrPath = stderrPath_;
    child.stdinPath = options.standardInput;
    windowsLineEnds_ = options.windowsLineEnds;
    game_ = std::make_unique<ChildProcess>(child);
    if (game_->pid() <= 0) ADD_FAILURE() << "cannot start " << child.argv[0];
}

bool GameHarness::running() { return game_ && game_->running(); }

// With no game there is nothing to wait for, and that counts as ended. After a launch that could
// not get a display, the failure is already recorded and this does not add a timeout.
bool GameHarness::waitForExit(double timeoutSeconds) { return !game_ || game_->waitForExit(timeoutSeconds); }

bool GameHarness::runToExit(const LaunchOptions& options, double timeoutSeconds) {
    launch(options);
    bool ended = waitForExit(timeoutSeconds);
    // After this kill the result no longer counts as a normal exit, so exitStatus gives -1 and not
    // a status the program chose.
    if (!ended) kill();
    return ended;
}

void GameHarness::kill() {
    if (game_) game_->kill();
}

const ProcessResult& GameHarness::result() const { return game_ ? game_->result() : noResult_; }

int GameHarness::exitStatus() const { return result().exited ? result().status : -1; }

// A Windows console program's CR LF line ends, read back as LF.
static std::string withUnixLineEnds(std::string text) {
    // Compacts the text in place, with kept never ahead of i. A CR goes only when an LF follows:
    // "a\r\nb\rc" becomes "a\nb\rc".
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) text[kept++] = text[i];
    text.resize(kept);
    return text;
}

std::string GameHarness::standardOutput() const {
    std::string text = readWholeFile(stdoutPath_);
    return windowsLineEnds_ ? withUnixLineEnds(text) : text;
}

std::string GameHarness::standardError() const {
    std::string text = readWholeFile(stderrPath_);
    return windowsLineEnds_ ? withUnixLineEnds(text) : text;
}

bool GameHarness::waitForStandardOutput(const std::string& text, int times, double timeoutSeconds) {
    return waitUntil(
        [&] {
            // The whole output of the current run is read again on each try, so text written
            // before the call counts too. Matches do not overlap: "aa" is found twice in "aaaa".
            // The text must not be empty, because the search moves on by its length.
            std::string out = standardOutput();
            int found = 0;
            for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) ++found;
            return found >= times;
        },
        timeoutSeconds, 100);
}

// ---- Window

bool GameHarness::waitForWindow(double timeoutSeconds, unsigned long except, const std::string& title) {
    if (!xDisplay_) return false;
    Display* x = static_cast<Display*>(xDisplay_);
    // The title is read from the config once, before polling. If neither the caller nor the config
    // gives one, the first viewable window that has a name is taken.
    std::string wanted = title.empty() ? configValue("applicationTitle") : title;
    // Clearing it first means that a wait that runs out leaves no window, not the earlier one. The
    // same holds in waitForWindowOwnedBy.
    window_ = 0;
    return waitUntil(
        [&] {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
            for (unsigned int i = 0; i < count && !window_; ++i) {
                if (children[i] == except) continue;
                XWindowAttributes attributes;
                // A window can vanish after the tree was listed. The query then fails and the
                // window is skipped until the next poll lists the children again.
                if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
                char* name = nullptr;
                if (XFetchName(x, children[i], &name) && name) {
                    if (wanted.empty() || wanted == name) window_ = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
            return window_ != 0;
        },
        timeoutSeconds, 50);
}

bool GameHarness::waitForWindowGone(double timeoutSeconds) {
    if (!xDisplay_ || !window_) return true;
    Display* x = static_cast<Display*>(xDisplay_);
    bool gone = waitUntil(
        [&] {
            XWindowAttributes attributes;
            lastXError = 0;
            Status ok = XGetWindowAttributes(x, window_, &attributes);
            XSync(x, False);
            // A window that is merely unmapped counts as gone, as does one that no longer exists.
            // If the time runs out, window_ is kept so that the test can still use it.
            return !ok || lastXError != 0 || attributes.map_state != IsViewable;
        },
        timeoutSeconds, 50);
    if (gone) window_ = 0;
    return gone;
}

// The process that made a window, as the window says; 0 when it does not.
static long windowOwner(Display* x, Window window) {
    // Xlib hands back 32-bit properties as an array of longs, even where a long has 64 bits, so
    // the value is read as unsigned long. The other checks reject a property that is absent or of
    // another type, which leaves the owner at 0.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    lastXError = 0;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &left, &data) == Success &&
        lastXError == 0 && data && format == 32 && items == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

struct TopWindow {
    Window id;
    long owner;
    bool viewable;
    std::string title;
};

// Takes a snapshot of the root's direct children, hidden ones included. XQueryTree lists them from
// the bottom of the stack to the top, and that order is kept.
static std::vector<TopWindow> topWindows(Display* x) {
    std::vector<TopWindow> windows;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        lastXError = 0;
        if (!XGetWindowAttributes(x, children[i], &attributes) || lastXError != 0) continue;  // gone meanwhile
        char* name = nullptr;
        std::string title;
        if (XFetchName(x, children[i], &name) && name) {
            title = name;
            XFree(name);
        }
        windows.push_back({children[i], windowOwner(x, children[i]), attributes.map_state == IsViewable, title});
    }
    if (children) XFree(children);
    return windows;
}

bool GameHarness::waitForWindowOwnedBy(const std::function<bool(long)>& owner, double timeoutSeconds) {
    if (!xDisplay_) return false;
    Display* x = static_cast<Display*>(xDisplay_);
    window_ = 0;
    return waitUntil(
        [&] {
            // The loop does not stop at a match, so with several fitting windows the topmost is
            // remembered. Windows that name no owner never reach the predicate.
            for (const TopWindow& w : topWindows(x))
                if (w.viewable && w.owner != 0 && owner(w.owner)) window_ = w.id;
            return window_ != 0;
        },
        timeoutSeconds, 50);
}

bool GameHarness::waitForNoWindowOf(long pid, double timeoutSeconds) {
    if (!xDisplay_) return true;
    Display* x = static_cast<Display*>(xDisplay_);
    return waitUntil(
        [&] {
            for (const TopWindow& w : topWindows(x))
                if (w.viewable && w.owner == pid) return false;
            return true;
        },
        timeoutSeconds, 50);
}

std::string GameHarness::describeWindows() {
    if (!xDisplay_) return "no X connection";
    std::ostringstream text;
    for (const TopWindow& w : topWindows(static_cast<Display*>(xDisplay_)))
        text << "window 0x" << std::hex << w.id << std::dec << " of process " << w.owner
             << (w.viewable ? " (viewable)" : " (hidden)") << " \"" << w.title << "\"\n";
    std::string listed = text.str();
    return listed.empty() ? "no top-level window" : listed;
}

long GameHarness::processId() const { return game_ ? game_->pid() : 0; }

Rect GameHarness::windowRect() {
    if (!xDisplay_ || !window_) return {};
    Display* x = static_cast<Display*>(xDisplay_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window_, &attributes)) return {};
    int rootX = 0, rootY = 0;
    Window child;
    // The attributes give a position relative to the parent window, so the window's own corner 0,0
    // is translated to root coordinates instead. Failures return an empty rectangle, which
    // captureWindow recognises by its zero width.
    if (!XTranslateCoordinates(x, window_, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child)) return {};
    return {rootX, rootY, attributes.width, attributes.height};
}

bool GameHarness::waitForDrawnScreen(double timeoutSeconds) {
    // window_ is tested first because captureWindow falls back to the whole screen without one,
    // and something else drawn there could end the wait.
    return waitUntil([&] { return window_ && !captureWindow().isBlack(); }, timeoutSeconds, 200);
}

bool GameHarness::closeWindow() {
    if (!xDisplay_ || !window_) return false;
    Display* x = static_cast<Display*>(xDisplay_);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    lastXError = 0;
    // An empty event mask sends the message to the client that created the window. A true result
    // means only that it was sent; whether the game obeys has to be checked with waitForExit or
    // waitForWindowGone.
    Status sent = XSendEvent(x, window_, False, NoEventMask, &event);
    XSync(x, False);
    return sent && lastXError == 0;
}

// ---- Input

void GameHarness::sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool GameHarness::xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    bool ok = runTool(argv, toolEnvironment(), 5.0);
    // The failure is recorded here, which is why the input methods can ignore the result.
    if (!ok) ADD_FAILURE() << "xdotool failed: " << ::testing::PrintToString(arguments);
    return ok;
}

// Without a window manager nobody gives the game the keyboard focus.
bool GameHarness::focusWindow() {
    if (!xDisplay_ || !window_) {
        ADD_FAILURE() << "no game window to send input to";
        return false;
    }
    Display* x = static_cast<Display*>(xDisplay_);
    lastXError = 0;
    XSetInputFocus(x, window_, RevertToPointerRoot, CurrentTime);
    // xdotool talks to the server over a connection of its own, so the focus change must have been
    // carried out before the key is sent. The server refuses focus for a window that is not
    // viewable, and that shows up as false.
    XSync(x, False);
    return lastXError == 0;
}

bool GameHarness::takeFocusAway() {
    // The game must hold the focus before it can lose it; otherwise it would get no focus-out
    // event.
    if (!focusWindow()) return false;
    Display* x = static_cast<Display*>(xDisplay_);
    lastXError = 0;
    XSetInputFocus(x, None, RevertToNone, CurrentTime);
    XSync(x, False);
    return lastXError == 0;
}

void GameHarness::keyDown(const std::string& key) {
    focusWindow();
    xdotool({"keydown", key});
}

void GameHarness::keyUp(const std::string& key) {
    // The focus is set again for the release, so that it reaches the game even if the focus moved
    // while the key was down.
    focusWindow();
    xdotool({"keyup", key});
}

void GameHarness::holdKey(const std::string& key, int holdMs) {
    keyDown(key);
    sleepMs(holdMs);
    keyUp(key);
    sleepMs(50);
}

void GameHarness::moveMouse(int x, int y) {
    // The window's place is looked up on each move. With the window at 100,50, a click at 60,20
    // goes to 160,70 on the screen.
    Rect r = windowRect();
    focusWindow();
    xdotool({"mousemove", std::to_string(r.x + x), std::to_string(r.y + y)});
    // Let a frame pass so the game records the position before a press.
    sleepMs(80);
}

// Presses wherever the pointer is, without moving it or setting the focus, so moveMouse has to
// come first.
void GameHarness::mouseDown(int button) { xdotool({"mousedown", std::to_string(button)}); }

void GameHarness::mouseUp(int button) { xdotool({"mouseup", std::to_string(button)}); }

void GameHarness::tapKey(const std::string& key) {
    focusWindow();
    xdotool({"key", key});
}

void GameHarness::tapClick(int x, int y, int button) {
    moveMouse(x, y);
    xdotool({"click", std::to_string(button)});
}

void GameHarness::click(int x, int y, int button, int holdMs) {
    moveMouse(x, y);
    mouseDown(button);
    sleepMs(holdMs);
    mouseUp(button);
    sleepMs(50);
}

void GameHarness::wheel(int steps, int pauseMs) {
    focusWindow();
    // Each step is a click of its own followed by a pause: -3 gives three clicks of button 5, and
    // 0 gives none. X delivers them to the window under the pointer, so the pointer should already
    // be over the game.
    for (int i = 0; i < std::abs(steps); ++i) {
        xdotool({"click", steps > 0 ? "4" : "5"});
        sleepMs(pauseMs);
    }
}

// ---- Screenshots

Image GameHarness::captureScreen() {
    if (!xDisplay_) return {};
    Display* x = static_cast<Display*>(xDisplay_);
    // Reading the root works even when the game's window is partly off the screen, where a direct
    // read of that window would fail. Whatever covers the window is in the picture too.
    Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    XGetWindowAttributes(x, root, &attributes);
    XImage* shot = XGetImage(x, root, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot) return {};
    // Channel positions from the visual's masks (a 24-bit TrueColor screen).
    auto shiftOf = [](unsigned long mask) {
        // Counts the zero bits below the channel: a mask of 0xFF0000 gives 16, so the pixel
        // 0x102030 has red 0x10. The test for a zero mask keeps the loop from running forever.
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    int rs = shiftOf(shot->red_mask), gs = shiftOf(shot->green_mask), bs = shiftOf(shot->blue_mask);
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(shot->width) * static_cast<size_t>(shot->height) * 3);
    for (int y = 0; y < shot->height; ++y)
        for (int px = 0; px < shot->width; ++px) {
            unsigned long value = XGetPixel(shot, px, y);
            rgb.push_back(static_cast<uint8_t>((value & shot->red_mask) >> rs));
            rgb.push_back(static_cast<uint8_t>((value & shot->green_mask) >> gs));
            rgb.push_back(static_cast<uint8_t>((value & shot->blue_mask) >> bs));
        }
    Image image(shot->width, shot->height, std::move(rgb));
    // Frees the pixel data along with the structure, so the size and the pixels must have been
    // taken over by then.
    XDestroyImage(shot);
    return image;
}

void GameHarness::save(const Image& image, const std::string& name) {
    if (!image.savePng(artifactDir_ + "/" + name + ".png")) ADD_FAILURE() << "cannot save the screenshot " << name;
}

Image GameHarness::captureWindow() {
    Image screen = captureScreen();
    Rect r = windowRect();
    // The rectangle is in screen coordinates, which are also the screenshot's own, so it can be
    // used for the crop without conversion.
    return r.width > 0 ? screen.crop(r) : screen;
}

Image GameHarness::screenshot(const std::string& name) {
    Image image = captureWindow();
    save(image, name);
    return image;
}

Image GameHarness::screenshotOfScreen(const std::string& name) {
    Image image = captureScreen();
    save(image, name);
    return image;
}

// ---- Sound

std::string GameHarness::soundPath() const { return tempDir_ + "/sound.wav"; }

// The file is loaded anew on each call, so the result is a snapshot. A test waiting for later
// sound must call this again.
SoundCapture GameHarness::capturedSound() const { return SoundCapture::load(soundPath()); }

uint64_t GameHarness::soundMark() const { return capturedSound().frameCount(); }

bool GameHarness::waitUntil(const std::function<bool()>& condition, double timeoutSeconds, int intervalMs) {
    Clock::time_point start = Clock::now();
    for (;;) {
        // The condition is tested before the clock, so it runs at least once even with a timeout
        // of 0, and once more after the last sleep. A condition that is itself slow is not
        // interrupted, so the wait can outlast the timeout by one pause and one run of it.
        if (condition()) return true;
        if (secondsSince(start) > timeoutSeconds) return false;
        sleepMs(intervalMs);
    }
}

}  // namespace e2e
