// The skyboxes: "sunny", "cloudy" and "sunset", each in a day and a night
// version, under skybox/day and skybox/night. Six-face boxes are painted from
// one function of the view direction, so the faces meet without seams; the
// cloudy boxes are a single picture used on every face, whose borders are
// made to match each other.
#include "contentgen.h"
#include "draw2d.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace contentgen {

namespace {

const float kPi = 3.14159265f;
const int kFaceSize = 512;

struct Vec3 {
    float x, y, z;
};

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(const Vec3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalised(const Vec3& a) { return a * (1.0f / std::sqrt(dot(a, a))); }

// A direction from an azimuth (around the vertical, from +Z towards +X) and
// an elevation above the horizon, both in degrees.
Vec3 direction(float azimuth, float elevation) {
    const float a = azimuth * kPi / 180, e = elevation * kPi / 180;
    return {std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)};
}

float smoothStep(float from, float to, float v) {
    const float t = std::clamp((v - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// How the engine's skybox lays each picture on the cube: the picture's pixel
// (u, v), both 0..1 from the top-left, looks along forward + (2u-1) right +
// (2v-1) down (Y up, seen from inside). Found by rendering marked faces; the
// top and bottom pictures lie turned against the side ones.
struct Face {
    const char* name;
    Vec3 forward, right, down;
};

const Face kFaces[6] = {
    {"front", {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}, {"left", {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {"back", {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},    {"right", {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {"top", {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},     {"bottom", {0, -1, 0}, {0, 0, -1}, {-1, 0, 0}},
};

struct Star {
    Vec3 at;
    float brightness;
    float radius;  // pixels
    Colour tint;
};

struct Sky {
    std::function<Colour(const Vec3&)> colour;  // opaque colour seen along a unit direction
    std::vector<Star> stars;
};

// Stars scattered evenly over the upper sky, fading out near the horizon.
std::vector<Star> scatterStars(int count, uint32_t seed, float strength) {
    std::vector<Star> stars;
    Rng rng(seed);
    while (int(stars.size()) < count) {
        const float y = float(rng.unit());
        const float angle = float(rng.unit()) * 2 * kPi;
        const float ring = std::sqrt(std::max(0.0f, 1 - y * y));
        const Vec3 at{ring * std::cos(angle), y, ring * std::sin(angle)};
        const float size = float(rng.unit());
        const float brightness = (0.25f + 0.75f * size * size) * strength * smoothStep(0.02f, 0.3f, y);
        const float warmth = float(rng.unit());
        const Colour tint = warmth < 0.2f   ? rgb(255, 225, 190)
                            : warmth > 0.8f ? rgb(200, 215, 255)
                                            : rgb(245, 245, 255);
        stars.push_back({at, brightness, 0.6f + 0.9f * size * size, tint});
    }
    return stars;
}

void splatStar(Canvas& canvas, const Face& face, const Star& star) {
    const float ahead = dot(star.at, face.forward);
    if (ahead <= 0) return;
    const float a = dot(star.at, face.right) / ahead, b = dot(star.at, face.down) / ahead;
    const float px = (a + 1) / 2 * kFaceSize, py = (b + 1) / 2 * kFaceSize;
    const int reach = int(std::ceil(star.radius * 2.5f));
    for (int y = int(py) - reach; y <= int(py) + reach; ++y)
        for (int x = int(px) - reach; x <= int(px) + reach; ++x) {
            const float d = std::hypot(x + 0.5f - px, y + 0.5f - py) / star.radius;
            canvas.add(x, y, star.tint, star.brightness * std::exp(-d * d));
        }
}

void writeSixFaces(const std::string& folder, const Sky& sky) {
    for (const Face& face : kFaces) {
        Canvas canvas(kFaceSize, kFaceSize);
        for (int y = 0; y < kFaceSize; ++y)
            for (int x = 0; x < kFaceSize; ++x) {
                const float u = (x + 0.5f) / kFaceSize * 2 - 1, v = (y + 0.5f) / kFaceSize * 2 - 1;
                canvas.at(x, y) = sky.colour(normalised(face.forward + face.right * u + face.down * v));
            }
        for (const Star& star : sky.stars) splatStar(canvas, face, star);
        writeImageOrThrow(flatten(canvas, rgb(0, 0, 0)), folder + "/" + face.name + ".jpg", 90);
    }
}

// Clouds seen on a flat layer above the viewer: the direction is projected
// onto the layer, so they shrink towards the horizon like real ones.
float cloudDensity(const Vec3& d, uint32_t seed, float scale, float stretch) {
    if (d.y <= 0) return 0;
    const float k = scale / (d.y + 0.1f);
    return fractalNoise(d.x * k * stretch, d.z * k, 6, seed, 0, 0, 0.55f);
}

// The haze that hides the horizon line, from the sky down to the ground.
Colour belowHorizon(const Vec3& d, const Colour& horizon, const Colour& ground) {
    return mix(horizon, ground, smoothStep(0.0f, 0.35f, -d.y));
}

Colour addLight(const Colour& base, const Colour& light, float amount) {
    return Colour{std::min(1.0f, base.r + light.r * amount), std::min(1.0f, base.g + light.g * amount),
                  std::min(1.0f, base.b + light.b * amount), 1};
}

Sky sunnyDay() {
    const Vec3 sun = direction(40, 38);
    return {[sun](const Vec3& d) {
                const Colour zenith = rgb(34, 90, 196), horizon = rgb(176, 212, 244);
                const float toSun = std::max(0.0f, dot(d, sun));
                if (d.y < 0) return belowHorizon(d, horizon, rgb(96, 128, 150));
                Colour sky = mix(horizon, zenith, std::pow(d.y, 0.55f));
                sky =
                    addLight(sky, rgb(255, 240, 200), std::pow(toSun, 16.0f) * 0.35f + std::pow(toSun, 600.0f) * 0.8f);
                const float n = cloudDensity(d, 11u, 1.4f, 1.0f);
                const float cover = smoothStep(0.52f, 0.72f, n) * smoothStep(0.0f, 0.12f, d.y);
                const float thick = smoothStep(0.6f, 0.9f, n);
                Colour cloud = mix(rgb(252, 252, 255), rgb(184, 196, 216), thick);
                cloud = addLight(cloud, rgb(255, 240, 210), std::pow(toSun, 8.0f) * 0.3f);
                sky = mix(sky, cloud, cover * 0.95f);
                // The sun's disc shows through thin clouds.
                const float disc = smoothStep(0.9993f, 0.9996f, toSun);
                return mix(sky, rgb(255, 252, 236), disc * (1 - cover * 0.7f));
            },
            {}};
}

Sky sunnyNight() {
    const Vec3 moon = direction(-120, 34);
    Sky sky;
    sky.colour = [moon](const Vec3& d) {
        const Colour zenith = rgb(4, 8, 28), horizon = rgb(26, 38, 76);
        if (d.y < 0) return belowHorizon(d, horizon, rgb(10, 14, 24));
        Colour c = mix(horizon, zenith, std::pow(d.y, 0.5f));
        const float toMoon = std::max(0.0f, dot(d, moon));
        c = addLight(c, rgb(120, 140, 190), std::pow(toMoon, 40.0f) * 0.35f + std::pow(toMoon, 400.0f) * 0.3f);
        // The moon: a disc with darker seas.
        const float disc = smoothStep(0.99815f, 0.9984f, toMoon);
        if (disc > 0) {
            const float seas = fractalNoise(d.x * 90, d.z * 90 + d.y * 60, 3, 5u);
            const Colour surface = mix(rgb(250, 248, 228), rgb(178, 180, 170), smoothStep(0.45f, 0.7f, seas));
            c = mix(c, surface, disc);
        }
        const float wisps = smoothStep(0.6f, 0.8f, cloudDensity(d, 23u, 1.2f, 1.6f)) * smoothStep(0.0f, 0.15f, d.y);
        return mix(c, mix(rgb(30, 38, 66), rgb(70, 80, 110), std::pow(toMoon, 6.0f)), wisps * 0.7f);
    };
    sky.stars = scatterStars(700, 4242u, 1.0f);
    // No stars in front of the moon.
    sky.stars.erase(
        std::remove_if(sky.stars.begin(), sky.stars.end(), [moon](const Star& s) { return dot(s.at, moon) > 0.998f; }),
        sky.stars.end());
    return sky;
}

Sky sunsetDay() {
    const Vec3 sun = direction(200, 4);
    return {[sun](const Vec3& d) {
                const float toSun = std::max(0.0f, dot(d, sun));
                // The side of the sky facing the sun is warmer.
                const float facing =
                    0.5f + 0.5f * dot(normalised(Vec3{d.x, 0.0001f, d.z}), normalised(Vec3{sun.x, 0, sun.z}));
                const Colour horizon = mix(rgb(196, 110, 132), rgb(255, 156, 64), facing);
                const Colour middle = mix(rgb(120, 78, 140), rgb(226, 120, 110), facing * 0.7f);
                const Colour zenith = rgb(40, 38, 104);
                const float glow = std::pow(toSun, 12.0f) * 0.6f + std::pow(toSun, 300.0f) * 0.6f;
                if (d.y < 0)
                    return addLight(belowHorizon(d, horizon, rgb(64, 40, 60)), rgb(255, 200, 120),
                                    glow * (1 - smoothStep(0.0f, 0.2f, -d.y)));
                Colour sky = d.y < 0.25f ? mix(horizon, middle, d.y / 0.25f)
                                         : mix(middle, zenith, std::pow((d.y - 0.25f) / 0.75f, 0.7f));
                sky = addLight(sky, rgb(255, 200, 120), glow);
                // Long streaks of cloud, lit from below on the sun's side.
                const float n = cloudDensity(d, 37u, 1.0f, 0.25f);
                const float cover = smoothStep(0.5f, 0.72f, n) * smoothStep(0.0f, 0.08f, d.y);
                const Colour cloud = mix(rgb(92, 62, 112), rgb(255, 150, 110), std::pow(facing, 2.0f) * (1 - d.y));
                sky = mix(sky, addLight(cloud, rgb(255, 210, 140), std::pow(toSun, 20.0f)), cover * 0.9f);
                const float disc = smoothStep(0.9986f, 0.9991f, toSun);
                return mix(sky, rgb(255, 236, 170), disc);
            },
            {}};
}

Sky sunsetNight() {
    const Vec3 glowAt = direction(200, 0);
    Sky sky;
    sky.colour = [glowAt](const Vec3& d) {
        const float facing =
            0.5f + 0.5f * dot(normalised(Vec3{d.x, 0.0001f, d.z}), normalised(Vec3{glowAt.x, 0, glowAt.z}));
        const Colour horizon = mix(rgb(36, 30, 70), rgb(120, 56, 52), std::pow(facing, 3.0f));
        const Colour zenith = rgb(6, 6, 26);
        if (d.y < 0) return belowHorizon(d, horizon, rgb(14, 10, 22));
        Colour c = mix(horizon, zenith, std::pow(d.y, 0.4f));
        const float n = cloudDensity(d, 37u, 1.0f, 0.25f);
        const float cover = smoothStep(0.55f, 0.75f, n) * smoothStep(0.0f, 0.08f, d.y);
        return mix(c, mix(rgb(20, 16, 36), rgb(80, 40, 50), std::pow(facing, 3.0f) * (1 - d.y)), cover * 0.85f);
    };
    sky.stars = scatterStars(500, 777u, 0.9f);
    for (Star& star : sky.stars) star.brightness *= smoothStep(0.1f, 0.5f, star.at.y);
    return sky;
}

// One overcast picture for all six faces: a fine, soft mottling with no big
// cloud masses, which would show the same shape on every face. Whichever two
// borders meet on the cube must carry the same colours, so near the borders
// the mottling is made symmetric (the same mirrored and turned by quarter
// turns); the noise tiles, so mirrored borders meet their own continuation.
Image overcast(const Colour& dark, const Colour& light, uint32_t seed) {
    const int size = kFaceSize;
    const int period = 10;
    auto noise = [seed](float u, float v) {
        return fractalNoise(u * period, v * period, 5, seed, period, period, 0.6f);
    };
    Canvas canvas(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float own = noise(u, v);
            const float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            float n = own;
            if (border < 0.08f) {
                const float turns[8] = {own,         noise(1 - u, v), noise(u, 1 - v), noise(1 - u, 1 - v),
                                        noise(v, u), noise(1 - v, u), noise(v, 1 - u), noise(1 - v, 1 - u)};
                float symmetric = 0;
                for (float t : turns) symmetric += t / 8;
                symmetric = 0.5f + (symmetric - 0.5f) * 1.6f;
                n = symmetric + (own - symmetric) * smoothStep(0.0f, 0.08f, border);
            }
            canvas.at(x, y) = mix(dark, light, std::clamp(0.5f + (n - 0.5f) * 1.6f, 0.0f, 1.0f));
        }
    return flatten(canvas, rgb(0, 0, 0));
}

}  // namespace

void generateSkyboxes(const std::string& dataDir) {
    const std::string day = dataDir + "/skybox/day/", night = dataDir + "/skybox/night/";
    writeSixFaces(day + "sunny", sunnyDay());
    writeSixFaces(night + "sunny", sunnyNight());
    writeSixFaces(day + "sunset", sunsetDay());
    writeSixFaces(night + "sunset", sunsetNight());
    writeImageOrThrow(overcast(rgb(146, 156, 174), rgb(204, 210, 220), 91u), day + "cloudy/all.jpg", 90);
    writeImageOrThrow(overcast(rgb(18, 22, 34), rgb(40, 46, 62), 93u), night + "cloudy/all.jpg", 90);
}

}  // namespace contentgen
