// The end-to-end rig's parts below the game harness: screenshots as
// images, the captured WAV reader, child processes in their own groups, and
// the private Xvfb.
#include "game_harness.h"
#include "rig_internal.h"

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

// Turns screenshots and recorded sound into values tests can compare, and runs the outside
// programs the rig needs. Image regions go through clip() before pixels are visited, and PNG
// reading and writing hands the conversion to runTool(). That function wraps ChildProcess, which
// VirtualDisplay also holds for its X server. A ChildProcess has a positive pid_ until reap()
// collects it; reap() then records how it ended in result_ and sets pid_ to -1, so later calls
// signal nothing. Failures come back as false or as empty objects, not as exceptions of this
// code's own.
extern char** environ;

namespace fs = std::filesystem;

namespace e2e {

namespace rig {

// Clock is a steady clock, so a change of the system time cannot stretch or cut short a timeout.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// An empty file and an unreadable one both give "", so the loaders tell them from real content by
// checking the signature and the length.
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
    // A TMPDIR that is set but empty counts as unset; otherwise the temporary names would land in
    // the root directory.
    return (tmp && *tmp) ? tmp : "/tmp";
}

}  // namespace rig

using namespace rig;

// ---------------------------------------------------------------- Image

Image::Image(int width, int height, std::vector<uint8_t> rgb) : width_(width), height_(height), rgb_(std::move(rgb)) {
    // Keeps the rule that at() and crop() index by: rgb_ holds exactly three bytes per pixel, or
    // the image is 0x0. A 2x2 image needs 12 bytes; with 11 it becomes empty.
    if (rgb_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3) {
        width_ = height_ = 0;
        rgb_.clear();
    }
}

// Coordinates outside the image give a default Pixel, the value countNonBlack() takes as black.
// Inside, rows are stored top to bottom: at width 800, pixel (2, 1) starts at byte (800 + 2) * 3 =
// 2406.
Pixel Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

// A region without a positive width and height stands for the whole image. Others are cut to the
// edges: in an 800x600 image {790, 590, 20, 20} becomes {790, 590, 10, 10}.
Rect Image::clip(Rect region) const {
    if (region.width <= 0 || region.height <= 0) return {0, 0, width_, height_};
    int left = std::max(0, region.x);
    int top = std::max(0, region.y);
    int right = std::min(width_, region.x + region.width);
    int bottom = std::min(height_, region.y + region.height);
    // A region wholly outside gets size zero, so loops over it do nothing. Such a result must not
    // be passed to clip() again, since a zero size would then select the whole image.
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

// The tolerance is inclusive and applies to each channel alone: with 10, a channel of 100 matches
// 110 but not 111, and one channel out of range rules the pixel out.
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
    // Passes the caller's region, not r: for a region off the image r has size zero, and
    // countPixels() would read that as the whole image and make the result negative.
    return r.width * r.height - countPixels(Pixel{}, region);
}

// Also true when there is no pixel to look at, as in an empty image, so a caller that wants a real
// picture must check its size too.
bool Image::isBlack(Rect region) const { return countNonBlack(region) == 0; }

Pixel Image::meanColour(Rect region) const {
    Rect r = clip(region);
    // Without pixels the division by n below would be by zero. The means are rounded down: 10 and
    // 11 average to 10.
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
            // Packs the three channels into one number so that equal colours collide in the set:
            // (1, 2, 3) becomes 0x010203.
            colours.insert((static_cast<uint32_t>(p.r) << 16) | (static_cast<uint32_t>(p.g) << 8) | p.b);
        }
    return static_cast<int>(colours.size());
}

// Writes a binary PPM beside the target and has ImageMagick's convert turn it into the format of
// the path's extension. The PPM is removed whether or not the conversion worked.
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

// Gives an empty image on any failure. A file that already starts with P6 is parsed directly; the
// process id in the temporary name keeps test processes running side by side from overwriting each
// other's file.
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
    // Each round skips whitespace and comments, then reads one decimal number. "P6\n800
    // 600\n255\n" fills the fields with 800, 600 and 255 and leaves pos on the newline after 255.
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
    // Skips exactly one byte, not a run of whitespace: the first pixel byte may itself be 10 or 32
    // and must not be swallowed.
    ++pos;
    int width = fields[0], height = fields[1], maxval = fields[2];
    // A maxval of 255 means one byte per channel, the only layout the copy below understands.
    if (maxval != 255 || width <= 0 || height <= 0) return {};
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    // Refuses a truncated file before the iterators below could pass its end; extra bytes after
    // the pixels are ignored.
    if (bytes.size() < pos + size) return {};
    return Image(
        width, height,
        std::vector<uint8_t>(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + size)));
}

// ---------------------------------------------------------------- Sound

namespace {
// Each byte goes through uint8_t because char may be signed, and a byte from 0x80 up would then
// spread ones over the higher bytes. 44 AC 00 00 gives 44100. The caller makes sure four bytes are
// there.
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

// Walks the RIFF chunks until the first "data" chunk and decodes it to floats of about -1 to 1.
// The "fmt " chunk must come first, as it tells how to read the samples.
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
            // An unset size, or one reaching past the end of the file, means the data runs to the
            // end of what was read. That lets a recording be examined while it is still being
            // written.
            if (size != 0xFFFFFFFFu && body + size <= b.size()) end = body + size;
            size_t bytesPerSample = static_cast<size_t>(bits / 8);
            if (bytesPerSample == 0) return capture;
            size_t frameBytes = bytesPerSample * static_cast<size_t>(channels);
            // Whole frames only: with 16-bit stereo a frame is 4 bytes, so 1003 bytes of data give
            // 250 frames and the last 3 bytes are dropped.
            size_t frames = (end - body) / frameBytes;
            capture.samples_.reserve(frames * static_cast<size_t>(channels));
            for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
                size_t at = body + i * bytesPerSample;
                float value = 0.0f;
                // Format 1 is integer PCM and 3 is IEEE float. Integers are divided by their
                // type's magnitude, so -32768 becomes -1.0; 8-bit samples are unsigned with
                // silence at 128. Other combinations give an empty capture.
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
        // RIFF pads chunks to an even length without counting the pad byte: a chunk of size 5
        // takes 8 + 5 + 1 = 14 bytes.
        pos = body + size + (size & 1);
        if (size == 0xFFFFFFFFu) break;
    }
    return capture;
}

// samples_ interleaves the channels, so a frame is one sample of each: 8 stereo samples are 4
// frames.
uint64_t SoundCapture::frameCount() const {
    return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0;
}

double SoundCapture::seconds() const { return sampleRate_ > 0 ? static_cast<double>(frameCount()) / sampleRate_ : 0.0; }

// Returns the first frame, starting with the given one, in which some channel is louder than the
// threshold in either direction, or -1. A sample exactly at the threshold counts as silence.
int64_t SoundCapture::firstSoundFrom(uint64_t frame, double threshold) const {
    for (uint64_t f = frame; f < frameCount(); ++f)
        for (int c = 0; c < channels_; ++c)
            if (std::fabs(samples_[f * static_cast<uint64_t>(channels_) + static_cast<uint64_t>(c)]) > threshold)
                return static_cast<int64_t>(f);
    return -1;
}

// The range includes firstFrame and excludes endFrame. The search may run on past the range, so
// the frame it finds is compared with the end.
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
    // The channel is checked on its own because a too large one could still index a valid sample:
    // channel 2 of stereo frame 0 would be the left sample of frame 1.
    return channel < channels_ && index < samples_.size() ? samples_[index] : 0.0f;
}

// ---------------------------------------------------------------- Processes

std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                                         const std::vector<std::string>& remove) {
    // Inherited entries named in either list are left out before the new ones are appended, so a
    // replaced variable does not appear twice. A name in both lists ends up set.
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

// Failures in the child show only as its exit status: 125 for the working directory, 126 for the
// standard streams, 127 for a program that could not be run or a parent already gone.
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
        // Its own process group lets kill(-pid) reach the descendants of the child as well,
        // without touching the test process.
        setpgid(0, 0);
        // Dies with the test process, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that ends after prctl(). If the parent ended
        // between fork and that call, the child has been given another parent, which this
        // comparison notices.
        if (getppid() != parent) _exit(127);
        // An ignored signal stays ignored across exec, so the default is restored for the new
        // program.
        signal(SIGPIPE, SIG_DFL);
        // On Linux, opening a FIFO for reading and writing returns at once, where read-only would
        // block until a writer came.
        int in = options.stdinPath.empty() ? open("/dev/null", O_RDONLY) : open(options.stdinPath.c_str(), O_RDWR);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        // Closes the descriptors inherited from the test process along with the three just
        // duplicated. A leftover pipe end here would keep its reader from seeing end of file.
        for (long fd = 3; fd < maxFd; ++fd)
            if (fd != options.extraFd) close(static_cast<int>(fd));
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(125);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);  // no race with the first kill
}

ChildProcess::~ChildProcess() { kill(); }

// Returns true once the child is gone, with its ending in result_. With block false it only looks,
// and returns false while the child runs.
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
    // With WNOHANG, waitid() also succeeds when nothing has ended; the zeroed si_pid is what tells
    // the two apart.
    if (info.si_pid == 0) return false;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The leader was already dead when its group was killed above, so this status is its own
    // ending and not that SIGKILL.
    if (WIFEXITED(status)) {
        result_.exited = true;
        result_.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result_.signal = WTERMSIG(status);
    }
    pid_ = -1;
    return true;
}

// More than a query: the call that finds the child ended also collects it, fills result_ and kills
// what is left of its group.
bool ChildProcess::running() { return !reap(false); }

// Polls every 10 ms and leaves the child running on timeout; the caller decides whether to kill
// it. A timeout of 0 still looks once.
bool ChildProcess::waitForExit(double timeoutSeconds) {
    Clock::time_point start = Clock::now();
    while (running()) {
        if (secondsSince(start) > timeoutSeconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// timedOut is set only if the child was still running here, so a child that ended by itself keeps
// its plain result. The blocking reap() leaves no zombie behind.
void ChildProcess::kill() {
    if (pid_ <= 0) return;
    if (running()) {
        result_.timedOut = true;
        ::kill(-pid_, SIGKILL);
        reap(true);
    }
}

// Asks the whole group to end and falls back to kill() after the grace time, in which case the
// result is marked as timed out.
void ChildProcess::stop(double graceSeconds) {
    if (pid_ <= 0 || !running()) return;
    ::kill(-pid_, SIGTERM);
    if (!waitForExit(graceSeconds)) kill();
}

// True only for exit status 0 within the timeout. When output is given it receives what the tool
// printed even if it failed; error output is discarded.
bool runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment, double timeoutSeconds,
             std::string* output) {
    std::string outPath;
    if (output) {
        std::string pattern = temporaryRoot() + "/e2e-tool-XXXXXX";
        // Creates the file under a unique name, written over the X's in pattern. The descriptor is
        // closed because the child opens the file by its path.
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
    // The tool must be dead before its output is read, or it could still be writing.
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

// Lets the server choose a free display number and report it through a pipe, so parallel runs need
// not agree on one. On failure the reason is left in failure_.
bool VirtualDisplay::start(double timeoutSeconds) {
    if (started()) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // The write end must survive exec in Xvfb.
    fcntl(fds[1], F_SETFD, 0);

    failure_.clear();
    ChildProcess::Options options;
    // -noreset keeps the server from resetting when its last client leaves, as happens when the
    // game closes its window and starts again.
    options.argv = {serverProgram_, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24", "-nolisten",
                    "tcp",          "-noreset"};
    options.argv.insert(options.argv.end(), extraArguments_.begin(), extraArguments_.end());
    options.environment = environmentWith({});
    options.stderrPath = logPath_;
    options.extraFd = fds[1];
    server_ = std::make_unique<ChildProcess>(options);
    // While this copy of the write end is open, read() below could not report end of file if the
    // server died.
    close(fds[1]);

    // Xvfb writes the display number and a newline once it accepts clients.
    std::string text;
    Clock::time_point start = Clock::now();
    // Reads up to the newline because the number may arrive in pieces: "1" alone could be the
    // start of "12\n".
    while (text.find('\n') == std::string::npos) {
        double left = timeoutSeconds - secondsSince(start);
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        // The extra millisecond rounds up; a remainder under 1 ms would otherwise become a zero
        // timeout and a busy loop.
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
        // The pipe can close slightly before the process has ended, hence the short wait. If it
        // did end, its status replaces the timeout message; a program that is not found gives 127.
        if (server_->waitForExit(1.0)) {
            const ProcessResult& ended = server_->result();
            failure_ = serverProgram_ + (ended.exited ? " ended with status " + std::to_string(ended.status)
                                                      : " was killed by signal " + std::to_string(ended.signal));
        }
        // Destroying the child kills it if it still runs, so the log read next is complete.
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

}  // namespace e2e
