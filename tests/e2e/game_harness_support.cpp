// The end-to-end rig's workings: child processes in their own groups, the
// private Xvfb, the data folder copy and its config edits, X input through
// xdotool, screen capture through Xlib, and the captured WAV reader.
#include "game_harness.h"

#include <gtest/gtest.h>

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

extern char** environ;

namespace fs = std::filesystem;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string temporaryRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? tmp : "/tmp";
}

// Names from parameterised tests hold '/'; keep the folder flat.
std::string folderName(std::string name) {
    for (char& c : name)
        if (c == '/' || c == ' ' || c == '\\') c = '_';
    return name;
}

// X errors about a window that vanished between two calls are expected
// while the game restarts or quits; Xlib's default handler would end the
// test process.
int lastXError = 0;
int recordXError(Display*, XErrorEvent* event) {
    lastXError = event->error_code;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- Image

Image::Image(int width, int height, std::vector<uint8_t> rgb) : width_(width), height_(height), rgb_(std::move(rgb)) {
    if (rgb_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3) {
        width_ = height_ = 0;
        rgb_.clear();
    }
}

Pixel Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

Rect Image::clip(Rect region) const {
    if (region.width <= 0 || region.height <= 0) return {0, 0, width_, height_};
    int left = std::max(0, region.x);
    int top = std::max(0, region.y);
    int right = std::min(width_, region.x + region.width);
    int bottom = std::min(height_, region.y + region.height);
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

Image Image::crop(Rect region) const {
    Rect r = clip(region);
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 3);
    for (int y = r.y; y < r.y + r.height; ++y) {
        size_t row = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(r.x)) * 3;
        out.insert(out.end(), rgb_.begin() + static_cast<long>(row),
                   rgb_.begin() + static_cast<long>(row + static_cast<size_t>(r.width) * 3));
    }
    return Image(r.width, r.height, std::move(out));
}

int Image::countPixelsNear(Pixel colour, int tolerance, Rect region) const {
    Rect r = clip(region);
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            Pixel p = at(x, y);
            if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                std::abs(p.b - colour.b) <= tolerance)
                ++count;
        }
    return count;
}

int Image::countPixels(Pixel colour, Rect region) const { return countPixelsNear(colour, 0, region); }

int Image::countNonBlack(Rect region) const {
    Rect r = clip(region);
    return r.width * r.height - countPixels(Pixel{}, region);
}

bool Image::isBlack(Rect region) const { return countNonBlack(region) == 0; }

Pixel Image::meanColour(Rect region) const {
    Rect r = clip(region);
    if (r.width <= 0 || r.height <= 0) return {};
    uint64_t sum[3] = {0, 0, 0};
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            Pixel p = at(x, y);
            sum[0] += p.r;
            sum[1] += p.g;
            sum[2] += p.b;
        }
    uint64_t n = static_cast<uint64_t>(r.width) * static_cast<uint64_t>(r.height);
    return {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n), static_cast<uint8_t>(sum[2] / n)};
}

int Image::distinctColours(Rect region) const {
    Rect r = clip(region);
    std::set<uint32_t> colours;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            Pixel p = at(x, y);
            colours.insert((static_cast<uint32_t>(p.r) << 16) | (static_cast<uint32_t>(p.g) << 8) | p.b);
        }
    return static_cast<int>(colours.size());
}

bool Image::savePng(const std::string& path) const {
    if (empty()) return false;
    std::string ppm = path + ".ppm";
    std::string bytes = "P6\n" + std::to_string(width_) + " " + std::to_string(height_) + "\n255\n";
    bytes.append(reinterpret_cast<const char*>(rgb_.data()), rgb_.size());
    if (!writeWholeFile(ppm, bytes)) return false;
    bool converted = runTool({"convert", ppm, path}, environmentWith({}), 30.0);
    std::remove(ppm.c_str());
    return converted;
}

Image Image::load(const std::string& path) {
    std::string bytes = readWholeFile(path);
    if (bytes.compare(0, 2, "P6") != 0) {
        // Anything else goes through convert into a binary PPM first.
        std::string ppm = temporaryRoot() + "/e2e-load-" + std::to_string(getpid()) + ".ppm";
        if (!runTool({"convert", path, "ppm:" + ppm}, environmentWith({}), 30.0)) return {};
        bytes = readWholeFile(ppm);
        std::remove(ppm.c_str());
    }
    // Header: P6, width, height, maxval, each separated by whitespace
    // (comments start with '#'), then one whitespace byte and the pixels.
    size_t pos = 2;
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
        while (pos < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[pos])) || bytes[pos] == '#')) {
            if (bytes[pos] == '#')
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            else
                ++pos;
        }
        if (pos >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[pos]))) return {};
        while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos])))
            field = field * 10 + (bytes[pos++] - '0');
    }
    ++pos;
    int width = fields[0], height = fields[1], maxval = fields[2];
    if (maxval != 255 || width <= 0 || height <= 0) return {};
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (bytes.size() < pos + size) return {};
    return Image(
        width, height,
        std::vector<uint8_t>(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + size)));
}

// ---------------------------------------------------------------- Sound

namespace {
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
}  // namespace

SoundCapture SoundCapture::load(const std::string& path) {
    SoundCapture capture;
    std::string b = readWholeFile(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return capture;

    int format = 0, channels = 0, rate = 0, bits = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        std::string id = b.substr(pos, 4);
        uint32_t size = le32(b, pos + 4);
        size_t body = pos + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            format = le16(b, body);
            channels = le16(b, body + 2);
            rate = static_cast<int>(le32(b, body + 4));
            bits = le16(b, body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the real format is the sub-format GUID's first word.
            if (format == 0xFFFE && size >= 40 && body + 26 <= b.size()) format = le16(b, body + 24);
        } else if (id == "data") {
            if (channels <= 0 || rate <= 0) return capture;
            // The writer leaves the size unset until the device is closed.
            size_t end = b.size();
            if (size != 0xFFFFFFFFu && body + size <= b.size()) end = body + size;
            size_t bytesPerSample = static_cast<size_t>(bits / 8);
            if (bytesPerSample == 0) return capture;
            size_t frameBytes = bytesPerSample * static_cast<size_t>(channels);
            size_t frames = (end - body) / frameBytes;
            capture.samples_.reserve(frames * static_cast<size_t>(channels));
            for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
                size_t at = body + i * bytesPerSample;
                float value = 0.0f;
                if (format == 1 && bits == 16)
                    value = static_cast<int16_t>(le16(b, at)) / 32768.0f;
                else if (format == 1 && bits == 8)
                    value = (static_cast<uint8_t>(b[at]) - 128) / 128.0f;
                else if (format == 1 && bits == 32)
                    value = static_cast<float>(static_cast<int32_t>(le32(b, at)) / 2147483648.0);
                else if (format == 3 && bits == 32) {
                    uint32_t raw = le32(b, at);
                    std::memcpy(&value, &raw, sizeof value);
                } else
                    return SoundCapture();
                capture.samples_.push_back(value);
            }
            capture.channels_ = channels;
            capture.sampleRate_ = rate;
            return capture;
        }
        pos = body + size + (size & 1);
        if (size == 0xFFFFFFFFu) break;
    }
    return capture;
}

uint64_t SoundCapture::frameCount() const {
    return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0;
}

double SoundCapture::seconds() const { return sampleRate_ > 0 ? static_cast<double>(frameCount()) / sampleRate_ : 0.0; }

int64_t SoundCapture::firstSoundFrom(uint64_t frame, double threshold) const {
    for (uint64_t f = frame; f < frameCount(); ++f)
        for (int c = 0; c < channels_; ++c)
            if (std::fabs(samples_[f * static_cast<uint64_t>(channels_) + static_cast<uint64_t>(c)]) > threshold)
                return static_cast<int64_t>(f);
    return -1;
}

bool SoundCapture::hasSoundBetween(uint64_t firstFrame, uint64_t endFrame, double threshold) const {
    int64_t found = firstSoundFrom(firstFrame, threshold);
    return found >= 0 && static_cast<uint64_t>(found) < endFrame;
}

bool SoundCapture::hasSoundAfter(uint64_t frame, double threshold) const {
    return firstSoundFrom(frame, threshold) >= 0;
}

bool SoundCapture::hasSound(double threshold) const { return hasSoundAfter(0, threshold); }

double SoundCapture::peak() const {
    double peak = 0.0;
    for (float s : samples_) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

float SoundCapture::sample(uint64_t frame, int channel) const {
    uint64_t index = frame * static_cast<uint64_t>(channels_) + static_cast<uint64_t>(channel);
    return channel < channels_ && index < samples_.size() ? samples_[index] : 0.0f;
}

// ---------------------------------------------------------------- Processes

std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                                         const std::vector<std::string>& remove) {
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string line = *entry;
        std::string name = line.substr(0, line.find('='));
        bool dropped = std::find(remove.begin(), remove.end(), name) != remove.end();
        for (const auto& pair : set) dropped = dropped || pair.first == name;
        if (!dropped) result.push_back(line);
    }
    for (const auto& pair : set) result.push_back(pair.first + "=" + pair.second);
    return result;
}

ChildProcess::ChildProcess(const Options& options) {
    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are made.
    std::vector<char*> argv;
    for (const std::string& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : options.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::string out = options.stdoutPath.empty() ? "/dev/null" : options.stdoutPath;
    std::string err = options.stderrPath.empty() ? "/dev/null" : options.stderrPath;
    long maxFd = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    pid_t parent = getpid();

    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);
        // Dies with the test process, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        signal(SIGPIPE, SIG_DFL);
        int in = options.stdinPath.empty() ? open("/dev/null", O_RDONLY) : open(options.stdinPath.c_str(), O_RDWR);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        for (long fd = 3; fd < maxFd; ++fd)
            if (fd != options.extraFd) close(static_cast<int>(fd));
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(125);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);  // no race with the first kill
}

ChildProcess::~ChildProcess() { kill(); }

bool ChildProcess::reap(bool block) {
    if (pid_ <= 0) return true;
    // Look without reaping first: while the leader is a zombie its group id
    // cannot be reused, so what is left of its group can be killed safely.
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    int r;
    do r = waitid(P_PID, static_cast<id_t>(pid_), &info, flags);
    while (r < 0 && errno == EINTR);
    if (r < 0) {
        pid_ = -1;  // not ours to wait for any more
        return true;
    }
    if (info.si_pid == 0) return false;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result_.exited = true;
        result_.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result_.signal = WTERMSIG(status);
    }
    pid_ = -1;
    return true;
}

bool ChildProcess::running() { return !reap(false); }

bool ChildProcess::waitForExit(double timeoutSeconds) {
    Clock::time_point start = Clock::now();
    while (running()) {
        if (secondsSince(start) > timeoutSeconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ChildProcess::kill() {
    if (pid_ <= 0) return;
    if (running()) {
        result_.timedOut = true;
        ::kill(-pid_, SIGKILL);
        reap(true);
    }
}

void ChildProcess::stop(double graceSeconds) {
    if (pid_ <= 0 || !running()) return;
    ::kill(-pid_, SIGTERM);
    if (!waitForExit(graceSeconds)) kill();
}

bool runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment, double timeoutSeconds,
             std::string* output) {
    std::string outPath;
    if (output) {
        std::string pattern = temporaryRoot() + "/e2e-tool-XXXXXX";
        int fd = mkstemp(&pattern[0]);
        if (fd < 0) return false;
        close(fd);
        outPath = pattern;
    }
    ChildProcess::Options options;
    options.argv = argv;
    options.environment = environment;
    options.stdoutPath = outPath;
    ChildProcess tool(options);
    bool finished = tool.waitForExit(timeoutSeconds);
    if (!finished) tool.kill();
    if (output) {
        *output = readWholeFile(outPath);
        std::remove(outPath.c_str());
    }
    return finished && tool.result().exited && tool.result().status == 0;
}

// ---------------------------------------------------------------- Xvfb

VirtualDisplay::VirtualDisplay() = default;

VirtualDisplay::~VirtualDisplay() { stop(); }

std::string VirtualDisplay::name() const { return ":" + std::to_string(number_); }

bool VirtualDisplay::start(double timeoutSeconds) {
    if (started()) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // The write end must survive exec in Xvfb.
    fcntl(fds[1], F_SETFD, 0);

    failure_.clear();
    ChildProcess::Options options;
    options.argv = {serverProgram_, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24", "-nolisten",
                    "tcp",          "-noreset"};
    options.argv.insert(options.argv.end(), extraArguments_.begin(), extraArguments_.end());
    options.environment = environmentWith({});
    options.stderrPath = logPath_;
    options.extraFd = fds[1];
    server_ = std::make_unique<ChildProcess>(options);
    close(fds[1]);

    // Xvfb writes the display number and a newline once it accepts clients.
    std::string text;
    Clock::time_point start = Clock::now();
    while (text.find('\n') == std::string::npos) {
        double left = timeoutSeconds - secondsSince(start);
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (ready <= 0) continue;
        char buffer[32];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // Xvfb died
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (text.find('\n') == std::string::npos || text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        char wait[64];
        std::snprintf(wait, sizeof wait, "%s did not start within %.0f s", serverProgram_.c_str(), timeoutSeconds);
        failure_ = wait;
        if (server_->waitForExit(1.0)) {
            const ProcessResult& ended = server_->result();
            failure_ = serverProgram_ + (ended.exited ? " ended with status " + std::to_string(ended.status)
                                                      : " was killed by signal " + std::to_string(ended.signal));
        }
        server_.reset();
        std::string printed = logPath_.empty() ? "" : readWholeFile(logPath_);
        failure_ += printed.empty() ? " and printed nothing" : "; it printed:\n" + printed;
        return false;
    }
    number_ = std::atoi(text.c_str());
    return true;
}

void VirtualDisplay::stop() {
    // A terminated server removes its socket and lock file; a killed one would leave them.
    if (server_) server_->stop(2.0);
    server_.reset();
    number_ = -1;
}

// ---------------------------------------------------------------- GameHarness

GameHarness::GameHarness(const std::string& testName) : testName_(testName) {
    if (testName_.empty()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        testName_ = info ? std::string(info->test_suite_name()) + "." + info->name() : "unnamed";
    }
    testName_ = folderName(testName_);

    std::error_code ignored;
    artifactDir_ = std::string(E2E_ARTIFACT_DIR) + "/" + testName_;
    fs::remove_all(artifactDir_, ignored);
    fs::create_directories(artifactDir_, ignored);

    std::string pattern = temporaryRoot() + "/ambergrove-e2e-XXXXXX";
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
    fs::create_directories(fs::path(path(relative)).parent_path(), ignored);
    if (!writeWholeFile(path(relative), bytes)) ADD_FAILURE() << "cannot write " << path(relative);
}

void GameHarness::removeFile(const std::string& relative) {
    std::error_code error;
    if (!fs::remove(path(relative), error)) ADD_FAILURE() << "cannot remove " << path(relative);
}

std::string GameHarness::int32Bytes(const std::vector<int32_t>& values) {
    std::string bytes;
    for (int32_t v : values) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
    }
    return bytes;
}

// ---- config.xml: one key="value" per line, inside <int, <double, <string.

namespace {

struct Line {
    size_t start;      // offset of the first byte
    size_t end;        // offset after the line end
    std::string text;  // without the line end
};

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
    bytes.erase(line.start, line.end - line.start);
    writeFile("config.xml", bytes);
    return true;
}

bool GameHarness::addConfigKey(const std::string& element, const std::string& key, const std::string& value) {
    std::string bytes = readFile("config.xml");
    std::vector<Line> lines = splitLines(bytes);
    std::string lineEnd = bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string text = trimLeft(lines[i].text);
        std::string opening = "<" + element;
        if (text.compare(0, opening.size(), opening) != 0) continue;
        if (text.size() > opening.size() && text[opening.size()] != ' ' && text[opening.size()] != '\t') continue;
        // Indent like the element's first key line when there is one.
        std::string indent = "\t\t\t";
        if (i + 1 < lines.size() && lines[i + 1].text.find("=\"") != std::string::npos)
            indent = lines[i + 1].text.substr(0, lines[i + 1].text.find_first_not_of(" \t"));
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
    kill();
    closeXConnection();
    display_.stop();
}

bool GameHarness::openXConnection() {
    if (xDisplay_) return true;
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
    window_ = 0;
}

std::vector<std::string> GameHarness::toolEnvironment() const {
    return environmentWith({{"DISPLAY", display_.name()}});
}

std::vector<std::string> GameHarness::gameEnvironment(const LaunchOptions& options) {
    std::string conf = tempDir_ + "/alsoft.conf";
    std::vector<std::pair<std::string, std::string>> set = {{"DISPLAY", display_.name()}, {"ALSOFT_CONF", conf}};
    std::vector<std::string> remove = {"ALSOFT_DRIVERS"};
    if (options.sound == SoundSetup::Capture) {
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
    std::remove(soundPath().c_str());
    ++runCount_;
    stdoutPath_ = artifactDir_ + "/run-" + std::to_string(runCount_) + ".stdout.txt";
    stderrPath_ = artifactDir_ + "/run-" + std::to_string(runCount_) + ".stderr.txt";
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

bool GameHarness::waitForExit(double timeoutSeconds) { return !game_ || game_->waitForExit(timeoutSeconds); }

bool GameHarness::runToExit(const LaunchOptions& options, double timeoutSeconds) {
    launch(options);
    bool ended = waitForExit(timeoutSeconds);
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
    std::string wanted = title.empty() ? configValue("applicationTitle") : title;
    window_ = 0;
    return waitUntil(
        [&] {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
            for (unsigned int i = 0; i < count && !window_; ++i) {
                if (children[i] == except) continue;
                XWindowAttributes attributes;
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
            return !ok || lastXError != 0 || attributes.map_state != IsViewable;
        },
        timeoutSeconds, 50);
    if (gone) window_ = 0;
    return gone;
}

Rect GameHarness::windowRect() {
    if (!xDisplay_ || !window_) return {};
    Display* x = static_cast<Display*>(xDisplay_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window_, &attributes)) return {};
    int rootX = 0, rootY = 0;
    Window child;
    if (!XTranslateCoordinates(x, window_, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child)) return {};
    return {rootX, rootY, attributes.width, attributes.height};
}

bool GameHarness::waitForDrawnScreen(double timeoutSeconds) {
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
    XSync(x, False);
    return lastXError == 0;
}

void GameHarness::keyDown(const std::string& key) {
    focusWindow();
    xdotool({"keydown", key});
}

void GameHarness::keyUp(const std::string& key) {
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
    Rect r = windowRect();
    focusWindow();
    xdotool({"mousemove", std::to_string(r.x + x), std::to_string(r.y + y)});
    // Let a frame pass so the game records the position before a press.
    sleepMs(80);
}

void GameHarness::mouseDown(int button) { xdotool({"mousedown", std::to_string(button)}); }

void GameHarness::mouseUp(int button) { xdotool({"mouseup", std::to_string(button)}); }

void GameHarness::click(int x, int y, int button, int holdMs) {
    moveMouse(x, y);
    mouseDown(button);
    sleepMs(holdMs);
    mouseUp(button);
    sleepMs(50);
}

void GameHarness::wheel(int steps, int pauseMs) {
    focusWindow();
    for (int i = 0; i < std::abs(steps); ++i) {
        xdotool({"click", steps > 0 ? "4" : "5"});
        sleepMs(pauseMs);
    }
}

// ---- Screenshots

Image GameHarness::captureScreen() {
    if (!xDisplay_) return {};
    Display* x = static_cast<Display*>(xDisplay_);
    Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    XGetWindowAttributes(x, root, &attributes);
    XImage* shot = XGetImage(x, root, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot) return {};
    // Channel positions from the visual's masks (a 24-bit TrueColor screen).
    auto shiftOf = [](unsigned long mask) {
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
    XDestroyImage(shot);
    return image;
}

void GameHarness::save(const Image& image, const std::string& name) {
    if (!image.savePng(artifactDir_ + "/" + name + ".png")) ADD_FAILURE() << "cannot save the screenshot " << name;
}

Image GameHarness::captureWindow() {
    Image screen = captureScreen();
    Rect r = windowRect();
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

SoundCapture GameHarness::capturedSound() const { return SoundCapture::load(soundPath()); }

uint64_t GameHarness::soundMark() const { return capturedSound().frameCount(); }

bool GameHarness::waitUntil(const std::function<bool()>& condition, double timeoutSeconds, int intervalMs) {
    Clock::time_point start = Clock::now();
    for (;;) {
        if (condition()) return true;
        if (secondsSince(start) > timeoutSeconds) return false;
        sleepMs(intervalMs);
    }
}

}  // namespace e2e
