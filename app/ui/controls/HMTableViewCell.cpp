/*
 * Builds a title and a separator by fixed frames in the cell's content view, and turns a
 * property-list value into the title's text. applyStyle has to run before setData, which does
 * nothing while the title is missing.
 */
#include "app/ui/controls/HMTableViewCell.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"

#include <sstream>

using namespace platform;

namespace {

// The text form of a value, as its description reads.
std::string describe(const PlistValue& value) {
    if (auto text = value.string()) return *text;
    if (auto integer = value.integer()) return std::to_string(*integer);
    if (auto real = value.real()) {
        // A stream drops trailing zeros, so 2.5 reads "2.5" where std::to_string would give
        // "2.500000". Its default precision keeps six significant digits.
        std::ostringstream text;
        text << *real;
        return text.str();
    }
    if (auto boolean = value.boolean()) return *boolean ? "1" : "0";
    return "";
}

}  // namespace

void HMTableViewCell::applyStyle() {
    clStyle = HMTableViewCellStyle::Style_1;
    style1();
}

void HMTableViewCell::style1() {
    title1 = std::make_shared<HMLabel>(HMLabelStyle::Style_33, "");
    title1->setFrame(CGRectMake(15, 0, Constants::SCREEN_WIDTH() * 4 / 5, 45));
    title1->setTextAlignment(NSTextAlignment::Left);
    contentView()->addSubview(title1);

    // Starting at 44 with a height of 1, the line ends at the row's 45 points; the 30 taken off
    // the width leaves 15 on each side.
    line = std::make_shared<UIView>(CGRectMake(15, 44, Constants::SCREEN_WIDTH() - 30, 1));
    line->setBackgroundColor(ColorConstants::colorBg());
    contentView()->addSubview(line);
}

void HMTableViewCell::setData(const std::vector<PlistValue>& data) {
    // An empty list leaves the previous title standing, which matters when a cell is reused.
    if (data.empty() || !title1) return;
    title1->setText(describe(data.front()));
}

void HMTableViewCell::removeLine() {
    if (line) line->setBackgroundColor(ColorConstants::color2());
}
