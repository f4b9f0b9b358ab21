// The end-to-end rig: runs the real ambergrove binary in a private copy of
// the generated data folder, on its own Xvfb, with its sound captured to a
// WAV file, and drives it with real X input (xdotool).
//
// Usage, in a GoogleTest case:
//
//     TEST(TitleScreen, QuitsOnU) {
//         e2e::GameHarness game;                      // copies the data folder
//         game.setConfigValue("windowSizeX", "800");  // optional edits
//         game.launch();                              // Xvfb + the game
//         ASSERT_TRUE(game.waitForWindow());
//         ASSERT_TRUE(game.waitForDrawnScreen());     // first frames are up
//         e2e::Image shot = game.screenshot("title"); // kept as title.png
//         EXPECT_FALSE(shot.isBlack({0, 0, 100, 100}));
//         game.holdKey("o");                          // xdotool key names
//         e2e::GameHarness::sleepMs(300);             // a few frames
//         uint64_t mark = game.soundMark();
//         game.click(60, 20);                         // window coordinates
//         e2e::GameHarness::sleepMs(800);             // the mixer runs in real time
//         EXPECT_TRUE(game.capturedSound().hasSoundAfter(mark));
//         game.holdKey("u");
//         ASSERT_TRUE(game.waitForExit());
//         EXPECT_EQ(0, game.exitStatus());
//         EXPECT_EQ("", game.standardError());
//         // Standard output is complete once the game has ended (the game's
//         // output to a file is block-buffered).
//     }
//
// Everything the harness starts runs in its own process group and dies with
// the test: the destructor kills the game and Xvfb, and each child also gets
// SIGKILL if the test process itself dies. Screenshots and the game's
// standard output and error are kept in E2E_ARTIFACT_DIR/<Suite.Test>/; a
// failed test also keeps the captured sound, config.xml, saves.dat and the
// Xvfb and OpenAL logs there. OpenAL's own diagnostics go to that log, not
// to the game's standard error. Every wait is bounded; a wait that runs out
// returns false instead of hanging.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// A rectangle in pixels: left, top, width, height.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Pixel {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Pixel& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Pixel& other) const { return !(*this == other); }
};

// An RGB picture read back from the X server (or from a PPM/PNG file).
class Image {
public:
    Image() = default;
    Image(int width, int height, std::vector<uint8_t> rgb);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    Pixel at(int x, int y) const;   // out-of-range reads give black
    Image crop(Rect region) const;  // clipped to the image

    // Region checks; an empty region argument means the whole image.
    bool isBlack(Rect region = {}) const;  // every pixel 0,0,0
    int countPixels(Pixel colour, Rect region = {}) const;
    int countPixelsNear(Pixel colour, int tolerance, Rect region = {}) const;
    int countNonBlack(Rect region = {}) const;
    Pixel meanColour(Rect region = {}) const;
    int distinctColours(Rect region = {}) const;

    // Writes a PNG (through ImageMagick's convert); false on failure.
    bool savePng(const std::string& path) const;
    // Reads a binary PPM (P6, maxval 255) or, through convert, any image file.
    static Image load(const std::string& path);

private:
    Rect clip(Rect region) const;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgb_;
};

// Samples of the sound captured by openal-soft's wave writer.
class SoundCapture {
public:
    // Parses a RIFF/WAVE file whose sizes may still be the placeholder the
    // writer leaves until it is closed: the samples are everything after the
    // data chunk header up to the end of the file (whole frames only).
    static SoundCapture load(const std::string& path);

    bool valid() const { return sampleRate_ > 0; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    uint64_t frameCount() const;
    double seconds() const;

    // A frame is sound when any channel's magnitude exceeds threshold
    // (full scale is 1.0).
    bool hasSound(double threshold = 0.01) const;
    bool hasSoundAfter(uint64_t frame, double threshold = 0.01) const;
    bool hasSoundBetween(uint64_t firstFrame, uint64_t endFrame, double threshold = 0.01) const;
    // Frame index of the first sound at or after frame, or -1.
    int64_t firstSoundFrom(uint64_t frame, double threshold = 0.01) const;
    double peak() const;
    // One frame's sample, -1..1; 0 past the end.
    float sample(uint64_t frame, int channel = 0) const;

private:
    int sampleRate_ = 0;
    int channels_ = 0;
    std::vector<float> samples_;  // interleaved, -1..1
};

// Exit status and the output of one finished (or killed) process.
struct ProcessResult {
    bool exited = false;    // ended through exit(); false when killed or timed out
    int status = -1;        // exit status when exited
    int signal = 0;         // the signal that ended it, if any
    bool timedOut = false;  // the harness had to kill it
};

// A child in its own process group with its output in files; killed with
// its whole group when this object goes, and when the test process dies.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;         // argv[0] is the file to run (PATH is searched)
        std::vector<std::string> environment;  // full environment, "NAME=value"
        std::string workingDirectory;          // empty: the test's own
        std::string stdoutPath;                // empty: /dev/null
        std::string stderrPath;                // empty: /dev/null
        std::string stdinPath;  // empty: /dev/null; opened for reading and writing, so a FIFO never reads as ended
        int extraFd = -1;       // passed on unchanged (Xvfb's -displayfd)
    };
    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }
    bool running();  // reaps it if it has ended
    bool waitForExit(double timeoutSeconds);
    void kill();                     // SIGKILL to the whole group, then reaps
    void stop(double graceSeconds);  // SIGTERM to the group, kill() if it lingers
    const ProcessResult& result() const { return result_; }

private:
    bool reap(bool block);
    int pid_ = -1;
    ProcessResult result_;
};

// Runs a short helper (xdotool, convert, import) to the end; false when it
// fails or takes longer than timeoutSeconds. Its output goes to *output.
bool runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             double timeoutSeconds = 5.0, std::string* output = nullptr);

// The process environment with some variables set (value given) or removed
// (value empty and remove true).
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                                         const std::vector<std::string>& remove = {});

// A private X server: Xvfb on a free display with a 24-bit 1600x1200 screen.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    // False when Xvfb does not come up; failure() then says why. A busy
    // machine can take many seconds to start a server, hence the long wait.
    bool start(double timeoutSeconds = 60.0);
    void stop();
    // Why the last start failed: the wait that ran out or how the server
    // ended, and what it printed.
    const std::string& failure() const { return failure_; }
    // The server program to run ("Xvfb", searched on the PATH, by default).
    void setServerProgram(const std::string& program) { serverProgram_ = program; }
    bool started() const { return number_ >= 0; }
    int number() const { return number_; }
    std::string name() const;  // ":N"
    void setLogPath(const std::string& path) { logPath_ = path; }
    // Extra Xvfb arguments for the next start (e.g. {"-extension", "GLX"}).
    void setExtraArguments(const std::vector<std::string>& arguments) { extraArguments_ = arguments; }

private:
    std::unique_ptr<ChildProcess> server_;
    int number_ = -1;
    std::string logPath_;
    std::vector<std::string> extraArguments_;
    std::string serverProgram_ = "Xvfb";
    std::string failure_;
};

// How the game's sound is set up for one launch.
enum class SoundSetup {
    Capture,   // openal-soft writes everything it plays to <temp>/sound.wav
    NoDevice,  // the machine looks sound-less: no backend can be opened
};

struct LaunchOptions {
    std::vector<std::string> extraArguments;  // after the program path
    SoundSetup sound = SoundSetup::Capture;
    std::vector<std::pair<std::string, std::string>> extraEnvironment;
    std::string program;           // the file to run; empty: the built game
    std::string workingDirectory;  // empty: the private data folder
    std::string standardInput;     // a file or FIFO to read from; empty: /dev/null
    bool windowsLineEnds = false;  // the program ends its lines with CR LF; its output is read back with LF
};

// One test's game: its data folder, display, process, window, input,
// screenshots and captured sound.
class GameHarness {
public:
    // testName names the artifact folder; empty: the running GoogleTest case.
    explicit GameHarness(const std::string& testName = "");
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // --- The private data folder (a copy of the generated one) ---
    const std::string& dataDir() const { return dataDir_; }
    const std::string& artifactDir() const { return artifactDir_; }
    std::string path(const std::string& relative) const;  // inside dataDir
    bool fileExists(const std::string& relative) const;
    std::string readFile(const std::string& relative) const;  // bytes; "" when absent
    void writeFile(const std::string& relative, const std::string& bytes);
    void removeFile(const std::string& relative);
    // saves.dat content: little-endian 32-bit integers.
    static std::string int32Bytes(const std::vector<int32_t>& values);

    // config.xml edits that keep the file's own format (line ends, tabs,
    // key="value" lines). Each fails the test (ADD_FAILURE) when the key or
    // the element is not found and returns false.
    bool setConfigValue(const std::string& key, const std::string& value);
    std::string configValue(const std::string& key) const;  // "" when absent
    bool removeConfigKey(const std::string& key);
    // Adds key="value" as the first line of the "int", "double" or "string" element.
    bool addConfigKey(const std::string& element, const std::string& key, const std::string& value);

    // --- Display and game process ---
    bool startDisplay();  // launch() calls it when needed
    void stopDisplay();   // kills the game first
    const VirtualDisplay& display() const { return display_; }
    // Xvfb arguments added at the next startDisplay (a server without GLX...).
    void setDisplayArguments(const std::vector<std::string>& arguments) { display_.setExtraArguments(arguments); }
    // Starts the binary in dataDir with DISPLAY set and the sound setup of
    // options; standard input is /dev/null, outputs go to files. Each launch
    // gets its own run-N.stdout.txt / run-N.stderr.txt.
    void launch(const LaunchOptions& options = {});
    bool running();
    bool waitForExit(double timeoutSeconds = 15.0);
    // Launches, waits for the end, and returns whether it ended in time.
    bool runToExit(const LaunchOptions& options = {}, double timeoutSeconds = 20.0);
    void kill();
    int exitStatus() const;  // -1 unless the process exited by itself
    const ProcessResult& result() const;
    std::string standardOutput() const;
    std::string standardError() const;
    // Waits for the process to write text to standard output `times` times
    // (its output is block-buffered: it shows up at flushes and at the end).
    bool waitForStandardOutput(const std::string& text, int times = 1, double timeoutSeconds = 15.0);

    // --- The game's window ---
    // Waits for a viewable top-level window named title (empty: the
    // config's applicationTitle) other than `except`; remembers it.
    bool waitForWindow(double timeoutSeconds = 30.0, unsigned long except = 0, const std::string& title = "");
    bool waitForWindowGone(double timeoutSeconds = 15.0);
    // The same by the process that owns the window (its _NET_WM_PID, which
    // Wine sets on every window), for programs that start others or whose
    // windows' titles and numbers say nothing: waits for a viewable window
    // whose owner passes `owner`, and remembers it.
    bool waitForWindowOwnedBy(const std::function<bool(long)>& owner, double timeoutSeconds);
    // Waits until no viewable top-level window belongs to process pid.
    bool waitForNoWindowOf(long pid, double timeoutSeconds);
    // Every top-level window: number, owner, viewable or not, title; for
    // saying what a case saw when it gives up.
    std::string describeWindows();
    // The game process's id (its process group's too); 0 before launch.
    long processId() const;
    unsigned long window() const { return window_; }
    Rect windowRect();  // position on the screen and size; {} when none
    // Waits until the window shows something other than black.
    bool waitForDrawnScreen(double timeoutSeconds = 30.0);
    // Sends what a window manager sends when the user closes the window
    // (WM_PROTOCOLS / WM_DELETE_WINDOW); the process is left alone.
    bool closeWindow();

    // --- Input (real XTEST input to the focused game window) ---
    // Keys are xdotool key names: "u", "o", "Return", "Escape", "Prior", "Next", "F2".
    void holdKey(const std::string& key, int holdMs = 150);
    void keyDown(const std::string& key);
    void keyUp(const std::string& key);
    void moveMouse(int x, int y);  // window coordinates
    // Moves there, holds the button across a few frames, releases it.
    void click(int x, int y, int button = 1, int holdMs = 150);
    void mouseDown(int button = 1);
    void mouseUp(int button = 1);
    // Down and up at once, in one xdotool call: the game most often gets both
    // within one run of its event loop, as it does a quick tap on a slow frame.
    void tapKey(const std::string& key);
    void tapClick(int x, int y, int button = 1);
    // Gives the keyboard focus to nobody, as a player does who clicks another
    // program's window; the next key or mouse move gives it back.
    bool takeFocusAway();
    // Wheel steps: positive forward (button 4), negative back (button 5).
    void wheel(int steps, int pauseMs = 80);
    static void sleepMs(int ms);

    // --- Screenshots ---
    // The game window's part of the screen (the whole screen when there is
    // no window), saved as <artifactDir>/<name>.png.
    Image screenshot(const std::string& name);
    Image screenshotOfScreen(const std::string& name);  // the whole 1600x1200 screen, saved
    Image captureWindow();                              // as screenshot, without a file
    Image captureScreen();                              // as screenshotOfScreen, without a file

    // --- Sound ---
    std::string soundPath() const;
    SoundCapture capturedSound() const;
    // Frames captured so far: take it before an action, then ask
    // capturedSound().hasSoundAfter(mark) once the sound had time to play.
    uint64_t soundMark() const;

    // Polls condition every intervalMs until it holds or the time runs out.
    static bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds, int intervalMs = 50);

private:
    std::vector<std::string> gameEnvironment(const LaunchOptions& options);
    std::vector<std::string> toolEnvironment() const;
    bool xdotool(const std::vector<std::string>& arguments);
    bool focusWindow();
    bool openXConnection();
    void closeXConnection();
    void keepArtifacts();
    void save(const Image& image, const std::string& name);

    std::string testName_;
    std::string tempDir_;
    std::string dataDir_;
    std::string artifactDir_;
    VirtualDisplay display_;
    std::unique_ptr<ChildProcess> game_;
    ProcessResult noResult_;
    int runCount_ = 0;
    std::string stdoutPath_;
    std::string stderrPath_;
    void* xDisplay_ = nullptr;  // Display*, kept out of this header
    unsigned long window_ = 0;
    bool windowsLineEnds_ = false;
};

}  // namespace e2e
