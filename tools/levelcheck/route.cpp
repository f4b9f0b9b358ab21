// The route text format (see route.h).
#include "route.h"

#include <fstream>
#include <sstream>

// Splits the word at each '+' and ors the bits together, so "forward+jump" gives 1 | 16 = 17. An
// unknown or empty part fails the whole word, and a repeated name changes nothing.
static bool readKeys(const std::string& word, unsigned& keys) {
    static const struct {
        const char* name;
        unsigned bit;
    } names[] = {{"forward", ROUTE_FORWARD},
                 {"back", ROUTE_BACK},
                 {"left", ROUTE_LEFT},
                 {"right", ROUTE_RIGHT},
                 {"jump", ROUTE_JUMP}};
    keys = 0;
    std::stringstream parts(word);
    std::string part;
    while (std::getline(parts, part, '+')) {
        unsigned bit = 0;
        for (const auto& n : names)
            if (part == n.name) bit = n.bit;
        if (!bit) return false;
        keys |= bit;
    }
    return keys != 0;
}

// Clears the route first and stops at the first bad line, so after a failure the route still holds
// the commands read before it.
bool route_parse(const std::string& text, Route& route, std::string& error) {
    route.commands.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string verb, keys, extra;
        if (!(words >> verb)) continue;
        // Starts as a hold of no keys, which is all a wait needs; an unknown verb leaves ok false.
        RouteCommand command{RouteCommand::HOLD, 0, 0, 0, 0, 0, 0, number};
        bool ok = false;
        if (verb == "hold") {
            ok = (words >> command.seconds >> keys) && readKeys(keys, command.keys) && command.seconds >= 0;
        } else if (verb == "wait") {
            ok = (words >> command.seconds) && command.seconds >= 0;
        } else if (verb == "until") {
            command.kind = RouteCommand::UNTIL;
            ok = (words >> command.seconds) && command.seconds >= 0;
            std::string every;
            // The period must be above 0, because 0 already means a moment that comes once and
            // runner_play adds the period until it catches up with the clock.
            if (ok && words >> every) ok = every == "every" && (words >> command.period) && command.period > 0;
        } else if (verb == "face" || verb == "turn") {
            command.kind = verb == "face" ? RouteCommand::FACE : RouteCommand::TURN;
            ok = static_cast<bool>(words >> command.degrees);
        } else if (verb == "aim") {
            command.kind = RouteCommand::AIM;
            ok = static_cast<bool>(words >> command.x >> command.z);
        }
        // A leftover word is an error too: "hold 1 forward + jump" reads "forward" as the keys and
        // fails on the "+".
        if (!ok || (words >> extra)) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
        route.commands.push_back(command);
    }
    return true;
}

bool route_readFile(const std::string& path, Route& route, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "missing";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return route_parse(text.str(), route, error);
}
