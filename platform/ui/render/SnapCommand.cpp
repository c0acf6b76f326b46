/*
 * Splits a terminal command's text into a path and a scale, checks both, lets the driver settle
 * and has the screen written to the file. Bad input and a failed snapshot both end as a
 * ScreenDriverError, so the terminal meets one kind of error.
 */
#include "platform/ui/render/SnapCommand.h"

#include "platform/ui/render/ScreenImage.h"

#include <charconv>
#include <filesystem>

namespace platform::render {

namespace {

constexpr const char* kUsage = "snap FILE.png [SCALE]";

void snap(ScreenDriver& driver, const std::string& arguments) {
    std::string path = arguments;
    double scale = 2;
    // Only a last word that is a number from end to end counts as the scale, so a path may hold
    // spaces: "my screen.png 1.5" gives "my screen.png" at 1.5, while "my screen.png" stays whole
    // at 2.
    if (const auto space = arguments.rfind(' '); space != std::string::npos) {
        const std::string last = arguments.substr(space + 1);
        double value = 0;
        auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), value);
        if (error == std::errc() && end == last.data() + last.size()) {
            if (value <= 0 || value > 4) throw ScreenDriverError("the scale goes from above 0 to 4; usage: " + std::string(kUsage));
            scale = value;
            path = arguments.substr(0, space);
        }
    }
    // Quotes come off after the scale is split away, so that "a b.png" 3 works too.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    if (path.empty()) throw ScreenDriverError(std::string("missing argument; usage: ") + kUsage);
    if (std::filesystem::path(path).extension() != ".png") {
        throw ScreenDriverError("the picture is a PNG file: its name ends in .png; usage: " + std::string(kUsage));
    }
    auto window = driver.window();
    if (!window) throw ScreenDriverError("there is no screen to take a picture of");
    driver.settle();
    std::error_code ignored;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    try {
        ScreenImage::snapshot(*window, path, scale);
    } catch (const std::exception& error) {
        throw ScreenDriverError(error.what());
    }
}

}  // namespace

void addSnapCommand(TerminalScreen& terminal) {
    terminal.addCommand("snap", std::string(kUsage) + "              write the screen as a PNG picture (scale 2 unless given)",
                        snap);
}

}  // namespace platform::render
