/*
 * Registers a terminal command that settles the driver, has ScreenPainter collect the missing
 * names, and reports failure by throwing ScreenDriverError; returning normally means success.
 */
#include "platform/ui/render/PicturesCommand.h"

#include "platform/ui/render/ScreenPainter.h"

namespace platform::render {

namespace {

void checkPictures(ScreenDriver& driver, const std::string& arguments) {
    if (!arguments.empty()) throw ScreenDriverError("pictures takes no argument; usage: pictures");
    auto window = driver.window();
    if (!window) throw ScreenDriverError("there is no screen to look at");
    driver.settle();
    const auto missing = ScreenPainter::missingPictures(*window);
    if (missing.empty()) return;
    std::string names;
    // The first name brings only its opening quote, later ones a comma too: a and b become "a",
    // "b".
    for (const auto& name : missing) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    throw ScreenDriverError("the screen shows pictures the bundle lacks: " + names);
}

}  // namespace

void addPicturesCommand(TerminalScreen& terminal) {
    terminal.addCommand("pictures",
                        "pictures                           fail when the screen shows a picture the bundle lacks",
                        checkPictures);
}

}  // namespace platform::render
