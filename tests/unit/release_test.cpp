// What goes out with every copy of the game: the licences (ours, the
// content's, and the DejaVu fonts' whose letters are in our pictures), one
// version wherever the game names it (the project's, in the changelog, the
// Debian changelog, the software centre's metadata and the manual page; the
// package and the Windows program are checked by their own tests), and the
// software centre's metadata and desktop entry as their validators see them.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path source = AMBERGROVE_SOURCE_DIR;

// The licence paragraph of a Debian copyright file, lines unindented and
// "." turned back into blank lines, as LICENSE.fonts quotes it.
std::string debianLicenceText(const std::string& copyright, const std::string& name) {
    std::istringstream lines(copyright);
    std::string line, text;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind("License: ", 0) == 0) {
            inside = line == "License: " + name;
            continue;
        }
        if (!inside) continue;
        if (line.empty() || line[0] != ' ') break;
        text += (line == " ." ? "" : line.substr(1)) + "\n";
    }
    return text;
}

// The font files the content generator draws letters with, from its sources.
std::set<std::string> fontsTheGeneratorUses() {
    std::set<std::string> fonts;
    std::regex fontFile(R"~((DejaVu[A-Za-z]+(-[A-Za-z]+)?)\.ttf)~");
    for (const auto& entry : fs::directory_iterator(source / "tools" / "contentgen")) {
        std::string text = readFile(entry.path());
        for (std::sregex_iterator match(text.begin(), text.end(), fontFile), end; match != end; ++match)
            fonts.insert((*match)[1]);
    }
    return fonts;
}

// "DejaVuSansCondensed-Oblique" as the licence names it: "DejaVu Sans Condensed Oblique".
std::string spokenName(const std::string& file) {
    std::string name = "DejaVu";
    for (size_t i = 6; i < file.size(); ++i) {
        char c = file[i];
        if (c == '-') continue;
        if (std::isupper(static_cast<unsigned char>(c))) name += ' ';
        name += c;
    }
    return name;
}

TEST(Licences, TheFontsLicenceIsTheOneDebianShipsWithEveryFontTheGeneratorUses) {
    std::set<std::string> fonts = fontsTheGeneratorUses();
    ASSERT_FALSE(fonts.empty()) << "no DejaVu font named in tools/contentgen";
    std::string ours = readFile(source / "LICENSE.fonts");
    std::string blurb = ours.substr(0, ours.find("Copyright (c)"));
    std::replace(blurb.begin(), blurb.end(), '\n', ' ');
    for (const std::string& font : fonts) {
        EXPECT_NE(std::string::npos, blurb.find(spokenName(font))) << font << " is not named in LICENSE.fonts";
        // Whichever package holds the font, its licence is the one quoted.
        for (const char* package : {"fonts-dejavu-core", "fonts-dejavu-extra"}) {
            std::string copyright = readFile(fs::path("/usr/share/doc") / package / "copyright");
            ASSERT_FALSE(copyright.empty()) << package << " is not installed";
            std::string licence = debianLicenceText(copyright, "bitstream-vera");
            ASSERT_FALSE(licence.empty()) << package << " no longer ships the bitstream-vera licence";
            EXPECT_NE(std::string::npos, ours.find(licence)) << package << "'s licence text differs from LICENSE.fonts";
        }
    }
}

// ---------------------------------------------------------------- one version

const fs::path made = fs::path(AMBERGROVE_BUILD_DIR) / "packaging";

std::string commandOutput(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    int result = pclose(pipe);
    if (status) *status = result;
    return output;
}

std::string firstMatch(const std::string& text, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "";
}

TEST(OneVersion, TheChangelogsTheMetadatasAndTheManualPagesNewestReleaseIsTheProjectVersion) {
    EXPECT_EQ(AMBERGROVE_VERSION, firstMatch(readFile(source / "CHANGELOG.md"), R"~(\n## ([0-9.]+) \()~"));
    std::string debian = commandOutput("gzip -dc '" + (made / "changelog.gz").string() + "'");
    EXPECT_EQ(AMBERGROVE_VERSION, firstMatch(debian, R"~(^ambergrove \(([^)]+)\))~")) << debian;
    std::string metainfo = readFile(made / "io.github.ambergrove.Ambergrove.metainfo.xml");
    EXPECT_EQ(AMBERGROVE_VERSION, firstMatch(metainfo, R"~(<release version="([^"]+)")~")) << metainfo;
    std::string page = commandOutput("gzip -dc '" + (made / "ambergrove.6.gz").string() + "'");
    EXPECT_EQ(AMBERGROVE_VERSION, firstMatch(page, R"~(\n\.TH [^\n]*"Ambergrove ([^"]+)")~")) << page;
}

TEST(OneVersion, TheReleasesAreTheChangelogsNewestFirstInTheDebianChangelogAndTheMetadata) {
    std::string changes = readFile(source / "CHANGELOG.md");
    std::vector<std::string> versions;
    std::regex heading(R"~(\n## ([0-9.]+) \(([0-9-]+)\))~");
    for (std::sregex_iterator m(changes.begin(), changes.end(), heading), end; m != end; ++m)
        versions.push_back((*m)[1].str() + " " + (*m)[2].str());
    ASSERT_FALSE(versions.empty());

    std::string metainfo = readFile(made / "io.github.ambergrove.Ambergrove.metainfo.xml");
    std::vector<std::string> released;
    std::regex release(R"~(<release version="([^"]+)" date="([^"]+)")~");
    for (std::sregex_iterator m(metainfo.begin(), metainfo.end(), release), end; m != end; ++m)
        released.push_back((*m)[1].str() + " " + (*m)[2].str());
    EXPECT_EQ(versions, released);

    // dpkg's own reader, over every entry, newest first.
    std::string listed = commandOutput("f=$(mktemp) && gzip -dc '" + (made / "changelog.gz").string() +
                                       "' > $f && dpkg-parsechangelog -l $f --all --format rfc822 "
                                       "| sed -n 's/^Version: //p'; rm -f $f");
    std::string expected;
    for (const std::string& v : versions) expected += v.substr(0, v.find(' ')) + "\n";
    EXPECT_EQ(expected, listed);
}

// The build refuses a version that the changelog does not begin with,
// rather than ship a package whose changelog tells another story.
TEST(OneVersion, TheBuildStopsWhenTheChangelogsNewestReleaseIsAnother) {
    char folder[] = "/tmp/ambergrove-release-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    int status = 0;
    std::string output = commandOutput(std::string("\"") + CMAKE_BINARY + "\" -DSOURCE_DIR=" + AMBERGROVE_SOURCE_DIR +
                                           " -DOUTPUT_DIR=" + folder + " -DVERSION=99.0.0 \"-DMAINTAINER=A <a@b.c>\"" +
                                           " -P " + AMBERGROVE_SOURCE_DIR + "/packaging/release_files.cmake 2>&1",
                                       &status);
    fs::remove_all(folder);
    EXPECT_NE(0, status);
    EXPECT_NE(std::string::npos, output.find("the project's version 99.0.0")) << output;
}

// ---------------------------------------------------------------- software centres

TEST(SoftwareCentre, TheMetadataAndTheDesktopEntryPassTheirValidators) {
    int status = 0;
    std::string report = commandOutput("appstreamcli validate --no-net --explain '" +
                                           (made / "io.github.ambergrove.Ambergrove.metainfo.xml").string() + "' 2>&1",
                                       &status);
    EXPECT_EQ(0, status) << report;
    report = "\n" + report;
    // Only pedantic notes may stand (the id's capitals, which the
    // reverse-DNS name of the desktop entry shares).
    EXPECT_EQ(std::string::npos, report.find("\nE: ")) << report;
    EXPECT_EQ(std::string::npos, report.find("\nW: ")) << report;
    EXPECT_EQ(std::string::npos, report.find("\nI: ")) << report;

    std::string entry = (source / "packaging" / "io.github.ambergrove.Ambergrove.desktop").string();
    report = commandOutput("desktop-file-validate '" + entry + "' 2>&1", &status);
    EXPECT_EQ(0, status) << report;
    EXPECT_EQ("", report);
}

}  // namespace
