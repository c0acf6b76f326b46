/*
 * The driver made in viewDidAppear sends its events to showResult, which moves the screen from
 * waiting to connected to result. A result event switches the layout, decodes the digits into
 * measureResult and uploads it with measureTimeID; the reply then comes to
 * saveBloodGlucoseFinished, which adds the grade. These two fields carry the reading between the
 * steps, so decoding must come before uploading, and measureTimeID must stay within 1 to 4. All
 * views are added once, and the two layouts differ by what is hidden and by the height of imageBg.
 */
#include "app/devices/BloodGlucoseMeasureVC.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/NSCalendar.h"

#include <cstdio>

using namespace platform;

namespace {

std::shared_ptr<HMLabel> makeLabel(const FontConstants::Font& font, const ColorConstants::Color& color,
                                   const std::string& text) {
    auto label = std::make_shared<HMLabel>(font, color);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setText(text);
    return label;
}

std::shared_ptr<UIImageView> makeImage(const std::string& name) {
    return std::make_shared<UIImageView>(UIImage::imageNamed(name));
}

// Blocks start hidden because they belong to the result layout; updataResultUI shows them.
std::shared_ptr<UIView> makeBlock(const ColorConstants::Color& color) {
    auto view = std::make_shared<UIView>();
    view->setBackgroundColor(color);
    view->setHidden(true);
    return view;
}

}  // namespace

// The labels, images and the control exist from construction, before the view is loaded; only the
// blocks and lines wait for addViews.
BloodGlucoseMeasureVC::BloodGlucoseMeasureVC() {
    imageBLEON = makeImage("BLE_ON");
    labelTestProcess = makeLabel(FontConstants::font22(), ColorConstants::color3(), TextConstants::insertTestStrip());
    imageBg = makeImage("bg");
    labelPreTest = makeLabel(FontConstants::font15(), ColorConstants::color2(), TextConstants::lastMeasure());
    labelPreTestTime = makeLabel(FontConstants::font15(), ColorConstants::color2(), TextConstants::emptyDateTime());
    imageTesting = makeImage("testing");
    segmentedControl = std::make_shared<UISegmentedControl>(TextConstants::measureTimeSlots());
    labelResult = makeLabel(FontConstants::font22(), ColorConstants::color2(), TextConstants::yourResult());
    imageTestResult = makeImage("normalResult");
    imageTestResultAbnormal = makeImage("abnormalResult");
    labelResultStatus = makeLabel(FontConstants::font22(), ColorConstants::color3(), "");
    labelTimeIndicate = makeLabel(FontConstants::font14(), ColorConstants::color3(), TextConstants::timeSlot());
    labelGlucoseUnit = makeLabel(FontConstants::font14(), ColorConstants::color3(), TextConstants::unitMmolPerL());
    labelTime = makeLabel(FontConstants::font25(), ColorConstants::color3(), "");
    labelGlucoseResult = makeLabel(FontConstants::font25(), ColorConstants::color3(), "-.-");
}

void BloodGlucoseMeasureVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::bloodGlucoseMeasure());
    hideTabBar();
    view()->setBackgroundColor(ColorConstants::color2());
    // The upload object must exist before the driver starts in viewDidAppear, since a result event
    // uses it without a check.
    bloodGlucoseUploadBL = devices::MeasureResultUploadBL::make();
    bloodGlucoseUploadBL->setDelegate(selfAs<BloodGlucoseMeasureVC>());
    addViews();
    // The meal time is preset from the clock, so a reading has a valid one even if the control is
    // never touched. Segments count from 0 and meal times from 1: at 14 o'clock the meal time is 3
    // and segment 2 is selected.
    measureTimeID = measureTimeForHour(NSCalendar::components(NSDate::date()).hour);
    segmentedControl->setSelectedSegmentIndex(measureTimeID - 1);
    std::weak_ptr<BloodGlucoseMeasureVC> weakSelf = selfAs<BloodGlucoseMeasureVC>();
    segmentedControl->addTarget(UIControlEvents::ValueChanged, [weakSelf] {
        if (auto self = weakSelf.lock()) self->segmentDidchange();
    });
    bloodGlucoseUploadBL->resendKept();
}

void BloodGlucoseMeasureVC::addViews() {
    auto root = view();
    const double width = Constants::SCREEN_WIDTH();
    // The two halves leave a gap of one point in the middle: a width of 320 gives 159.5 on each
    // side.
    const double half = (width - 1) * 0.5;
    // Views added later lie above earlier ones. The second group, with bottomBlock first,
    // therefore covers parts of this group once it is shown, and its labels come last so that they
    // stay above the blocks.
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>>{
             imageBg, labelPreTest, labelPreTestTime, imageBLEON, imageTesting, labelTestProcess, segmentedControl,
             labelResult, imageTestResult, imageTestResultAbnormal, labelResultStatus})
        root->addSubview(view);
    bottomBlock = makeBlock(ColorConstants::colorMeasure4());
    leftLine = makeBlock(ColorConstants::colorMeasure1());
    rightLine = makeBlock(ColorConstants::colorMeasure2());
    middleLine = makeBlock(ColorConstants::colorMeasure3());
    leftBlock = makeBlock(ColorConstants::color2());
    rightBlock = makeBlock(ColorConstants::color2());
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>>{
             bottomBlock, leftLine, rightLine, middleLine, leftBlock, rightBlock, labelTimeIndicate, labelGlucoseUnit,
             labelTime, labelGlucoseResult})
        root->addSubview(view);

    imageBg->setFrame(CGRectMake(0, 0, width, 203.5));
    labelPreTest->constraints().left(root->leftAnchor(), 15).top(root->topAnchor(), 20);
    labelPreTestTime->constraints()
        .left(root->leftAnchor(), 15)
        .top(labelPreTest->bottomAnchor(), 10)
        .right(root->rightAnchor(), -15);
    imageBLEON->setHidden(true);
    imageBLEON->constraints().top(root->topAnchor(), 15).right(root->rightAnchor(), -15).height(26).width(15.5);
    imageTesting->constraints().top(root->topAnchor(), 100).height(200).width(200).centerX(root->centerXAnchor());
    labelTestProcess->constraints()
        .left(root->leftAnchor(), 15)
        .bottom(imageBg->bottomAnchor(), 11)
        .right(root->rightAnchor(), -15);
    segmentedControl->constraints()
        .left(root->leftAnchor(), 25)
        .bottom(root->bottomAnchor(), -50)
        .height(65)
        .right(root->rightAnchor(), -25);
    labelResult->setHidden(true);
    labelResult->constraints().left(root->leftAnchor(), 15).right(root->rightAnchor(), -15).top(root->topAnchor(), 10);
    for (const auto& image : {imageTestResult, imageTestResultAbnormal}) {
        image->setHidden(true);
        image->constraints().top(root->topAnchor(), 47).height(200).width(200).centerX(root->centerXAnchor());
    }
    labelResultStatus->setHidden(true);
    labelResultStatus->constraints()
        .left(root->leftAnchor(), 15)
        .bottom(imageBg->bottomAnchor(), 11)
        .right(root->rightAnchor(), -15);
    // The lines and blocks hang from the bottom of imageBg, directly or through rightLine, so
    // changing that one frame moves the whole result panel.
    bottomBlock->constraints().top(imageBg->bottomAnchor()).width(width).bottom(root->bottomAnchor());
    leftLine->constraints().top(imageBg->bottomAnchor(), 110).height(5).width(half).left(root->leftAnchor());
    rightLine->constraints().top(imageBg->bottomAnchor(), 110).height(5).width(half).right(root->rightAnchor());
    // This line is five points wide, but leftBlock and rightBlock are added after it and cover all
    // of it except the gap between them.
    middleLine->constraints().top(rightLine->bottomAnchor(), 12).height(60).width(5).centerX(root->centerXAnchor());
    leftBlock->constraints().top(rightLine->bottomAnchor()).height(85).width(half).left(root->leftAnchor());
    rightBlock->constraints().top(rightLine->bottomAnchor()).height(85).width(half).right(root->rightAnchor());
    for (const auto& label : {labelTimeIndicate, labelGlucoseUnit, labelTime, labelGlucoseResult})
        label->setHidden(true);
    labelTimeIndicate->constraints().left(root->leftAnchor(), 30).bottom(rightBlock->bottomAnchor(), -30);
    labelGlucoseUnit->constraints().right(root->rightAnchor(), -30).bottom(leftBlock->bottomAnchor(), -30);
    labelTime->constraints().left(labelTimeIndicate->rightAnchor(), 5).bottom(rightBlock->bottomAnchor(), -30);
    labelGlucoseResult->constraints().right(labelGlucoseUnit->leftAnchor(), -5).bottom(leftBlock->bottomAnchor(), -30);
}

void BloodGlucoseMeasureVC::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Each appearance gets a fresh driver. It has to be held in the field, because releasing it
    // ends the scan and the connection.
    bgSincoreBLEEngine = devices::BGSincoreBLEEngine::make();
    bgSincoreBLEEngine->bleScan(selfAs<BloodGlucoseMeasureVC>());
}

// A screen that goes lets its meter driver go, and the driver its central: a
// result after the staff member has left would be uploaded for whoever is
// the current member by then.
void BloodGlucoseMeasureVC::viewWillDisappear(bool) {
    BaseViewController::viewWillDisappear(true);
    bgSincoreBLEEngine.reset();
}

// Hours 0 to 5 give 1, hour 6 gives 2, hours 7 to 18 give 3 and later hours give 4.
int BloodGlucoseMeasureVC::measureTimeForHour(int hour) {
    if (hour < 6) return 1;
    if (hour == 6) return 2;
    if (hour < 19) return 3;
    return 4;
}

void BloodGlucoseMeasureVC::segmentDidchange() {
    const int index = segmentedControl->selectedSegmentIndex();
    // An index outside the four segments, such as one for no selection, leaves the earlier meal
    // time in place, which keeps measureTimeID valid for the lookup in updataResultUI.
    if (index >= 0 && index <= 3) measureTimeID = index + 1;
}

// The event names must match the driver's strings letter for letter, "resultComming" included.
// Events without a branch, such as "didDropBlood", change nothing.
void BloodGlucoseMeasureVC::showResult(const std::string& event, const std::string& message) {
    if (event == "didConnect") {
        imageBLEON->setHidden(false);
        labelTestProcess->setText(kConnected);
    } else if (event == "waitDropBlood") {
        labelTestProcess->setText(kConnected);
    } else if (event == "connectLost") {
        imageBLEON->setHidden(true);
    } else if (event == "resultComming") {
        updataResultUI();
        char text[32];
        // getGlucoseResult also stores the value in measureResult, which uploadBloodGlucose reads
        // below, so this call must stay ahead of the upload.
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(getGlucoseResult(message)));
        labelGlucoseResult->setText(text);
        uploadBloodGlucose();
    }
}

void BloodGlucoseMeasureVC::updataResultUI() {
    imageBLEON->setHidden(true);
    // The height drops from 203.5 to 143, which draws the result panel up by 60.5 points at the
    // layout requested at the end.
    imageBg->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), 143));
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>>{
             labelPreTest, labelPreTestTime, labelTestProcess, imageTesting, segmentedControl})
        view->setHidden(true);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<UIView>>{labelResult, bottomBlock, leftLine, rightLine, middleLine,
                                                        leftBlock, rightBlock, labelTimeIndicate, labelGlucoseUnit})
        view->setHidden(false);
    // at() throws outside the list, so this relies on measureTimeID having been set by viewDidLoad
    // or segmentDidchange.
    labelTime->setText(TextConstants::measureTimeSlots().at(static_cast<std::size_t>(measureTimeID - 1)));
    labelTime->setHidden(false);
    labelGlucoseResult->setHidden(false);
    view()->setNeedsLayout();
}

// Only upper-case letters count, as the driver writes them: 'B' gives 11, while 'b' or any other
// character gives 0.
int BloodGlucoseMeasureVC::singleHexToInt(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return 0;
}

// The low 12 bits of the result, in tenths of mmol/L.
float BloodGlucoseMeasureVC::getGlucoseResult(const std::string& digits) {
    // The first digit is skipped and a missing one counts as 0. "1073" gives 0 * 256 + 7 * 16 + 3
    // = 115, which is 11.5.
    auto at = [&](std::size_t i) { return i < digits.size() ? singleHexToInt(digits[i]) : 0; };
    measureResult = static_cast<float>(at(1) * 256 + at(2) * 16 + at(3)) / 10.0f;
    return measureResult;
}

void BloodGlucoseMeasureVC::uploadBloodGlucose() {
    bloodGlucoseUploadBL->saveBloodGlucose(measureTimeID, measureResult, DateUtils::getCurrentTime());
}

// Status 2 shows the normal picture and 1, 3 or 4 the abnormal one; any other value shows no
// picture and an empty grade.
void BloodGlucoseMeasureVC::saveBloodGlucoseFinished(const std::string&, std::int64_t status) {
    auto root = view();
    if (status == 1 || status == 3 || status == 4) {
        imageTestResultAbnormal->setHidden(false);
        // The picture reaches from 47 to 247 points while bottomBlock now starts at 143, so
        // without this its lower part would be covered.
        root->bringSubviewToFront(imageTestResultAbnormal);
    } else if (status == 2) {
        imageTestResult->setHidden(false);
        root->bringSubviewToFront(imageTestResult);
    }
    const auto& grades = TextConstants::resultGrades();
    // Grades are stored from 0, so status 3 reads entry 2; the range test keeps at() from
    // throwing.
    labelResultStatus->setText(status >= 1 && status <= 4 ? grades.at(static_cast<std::size_t>(status - 1)) : "");
    labelResultStatus->setHidden(false);
    // Raised after the picture, which overlaps the label's place and would otherwise hide it.
    root->bringSubviewToFront(labelResultStatus);
}
