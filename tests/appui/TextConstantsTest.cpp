/*
 * Pins down the fixed texts of the user interface, their punctuation and the lists built from
 * them. The accessors return references to constants that are made once, which the tests check by
 * comparing addresses, also across threads. One text is assembled at run time from the service
 * phone number, so its expected value is built from the same source.
 */
#include "app/ui/util/TextConstants.h"

#include "app/ui/util/ServicePhoneNumber.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(TextConstants, TextsStandExactlyAsWritten) {
    struct Case {
        std::string name;
        // A reference, not a copy, so the table depends on the accessors returning constants that
        // outlive it.
        const std::string& text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"none", TextConstants::none(), "无"},
        {"selectDate", TextConstants::selectDate(), "选则日期"},
        {"dateFormatChinese", TextConstants::dateFormatChinese(), "yyyy年MM月dd日"},
        {"dateTimeFormatChinese", TextConstants::dateTimeFormatChinese(), "yyyy年MM月dd日 HH时mm分"},
        {"tabMe", TextConstants::tabMe(), "我"},
        {"auditRejectedHint", TextConstants::auditRejectedHint(), "您的认证信息未审核通过，请联系Veltrona客服。"},
        {"confirmChangeTo", TextConstants::confirmChangeTo(), "是否确定切换至"},
        {"welcome", TextConstants::welcome(), "欢迎使用Veltrona慢病健康管家！"},
        {"noData", TextConstants::noData(), "亲，暂无数据"},
        {"confirmDelete", TextConstants::confirmDelete(), "确定要删除吗？"},
        {"whereIsDeviceNumber", TextConstants::whereIsDeviceNumber(), "注：设备号哪里找？"},
        {"bpDeviceNumberHint2", TextConstants::bpDeviceNumberHint2(),
         "如果您已经拥有一台VeltronaGPRS血压计，设备号位于血压计背面，请将设备反转，并且输入S/N开头十位编码。"},
        {"lastMeasure", TextConstants::lastMeasure(), "上次测量:"},
        {"emptyDateTime", TextConstants::emptyDateTime(), "--/--/-- --:--"},
        {"unitMmolPerL", TextConstants::unitMmolPerL(), "mmol/L"},
        {"doseWithUnit", TextConstants::doseWithUnit(), "剂量（单位）"},
        {"timesPerDay", TextConstants::timesPerDay(), "次/天"},
        {"coupon", TextConstants::coupon(), "优惠卷"},
        {"noSuitableCoupon", TextConstants::noSuitableCoupon(), "未发现合适的优惠劵"},
        {"enterAlipayAccount", TextConstants::enterAlipayAccount(), "输入支付宝账号/手机号"},
        {"settlementRule", TextConstants::settlementRule(), "平台每月6日进行全额结算，1-3天可到账"},
        {"betaBlockers", TextConstants::betaBlockers(), "β肾上腺素受体阻断剂"},
        {"dmType1", TextConstants::dmType1(), "1型糖尿病"},
        {"gdcInfection", TextConstants::gdcInfection(), "糖尿病合并感染：呼吸道/泌尿道/皮肤/口腔"},
        {"htncArteriosclerosis", TextConstants::htncArteriosclerosis(), "高血压引起动脉硬化、主动脉夹层"},
        {"cdAngina", TextConstants::cdAngina(), "心绞痛/短暂性缺血性发作"},
        {"mahAllopurinol", TextConstants::mahAllopurinol(), "别嘌呤过敏史"},
        {"unitLecture", TextConstants::unitLecture(), "讲"},
    };
    // The name is printed on failure, since the text alone would not show which accessor is wrong.
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.expected) << c.name;
    }
}

TEST(TextConstants, AsciiAndFullWidthPunctuationAreKeptApart) {
    // back() looks at one byte, which is enough here: a full-width colon takes three bytes in
    // UTF-8 and ends in a byte other than ':'.
    EXPECT_EQ(TextConstants::lastMeasure().back(), ':');
    // Finding no other character means that the placeholder consists entirely of ASCII dashes,
    // slashes, colons and blanks.
    EXPECT_EQ(TextConstants::emptyDateTime().find_first_not_of("-/: "), std::string::npos);
    EXPECT_NE(TextConstants::gdcInfection().find("："), std::string::npos);
    // The bytes of a full-width character all lie above the ASCII range, so this search cannot hit
    // part of one by accident.
    EXPECT_EQ(TextConstants::gdcInfection().find(':'), std::string::npos);
    EXPECT_NE(TextConstants::guideSubtitles()[0].find('+'), std::string::npos);
    EXPECT_NE(TextConstants::guideTitles()[4].find("（药店版）"), std::string::npos);
}

TEST(TextConstants, Lists) {
    using List = std::vector<std::string>;
    // Titles and subtitles belong together by index. Both lists have five entries, and the empty
    // last subtitle keeps them the same length.
    EXPECT_EQ(TextConstants::guideTitles(),
              (List{"更完善的会员慢病服务", "更精准的会员筛查和沟通", "更专业的慢病及药事培训", "更活跃的药师店员社区",
                    "Veltrona（药店版）全新绽放"}));
    // The fifth title has no subtitle.
    EXPECT_EQ(TextConstants::guideSubtitles(),
              (List{"血压+血糖+体指+肺功能", "方便快捷，远程服务", "专业知识，即学即用", "药师互动，行业交流", ""}));
    EXPECT_EQ(
        TextConstants::bindBpDeviceSteps(),
        (List{"第一步：请启动Veltrona血压计", "第二步：选择用户1或2并开始测量", "第三步：测量结果数据上传后关机"}));
    EXPECT_EQ(TextConstants::measureTimeSlots(), (List{"早起", "餐前", "餐后", "睡前"}));
    EXPECT_EQ(TextConstants::resultGrades(), (List{"偏低", "正常", "偏高", "很高"}));
}

// Equal wording does not make two constants one object, so changing one text leaves the other as
// it is.
TEST(TextConstants, EqualTextsAreStillSeparateConstants) {
    EXPECT_EQ(TextConstants::none(), TextConstants::neverDrinkSmoke());
    EXPECT_NE(&TextConstants::none(), &TextConstants::neverDrinkSmoke());
}

TEST(TextConstants, PersonalInfoNoteCarriesTheServiceNumberWithoutBlanks) {
    const std::string number(servicePhoneNumber());
    // Has to stop the test, because front() and back() on an empty string are undefined.
    ASSERT_FALSE(number.empty());
    // std::isspace is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the cast.
    EXPECT_FALSE(std::isspace(static_cast<unsigned char>(number.front())));
    EXPECT_FALSE(std::isspace(static_cast<unsigned char>(number.back())));
    // The number is inserted without added blanks on either side, so blanks around the configured
    // value would show up in the sentence.
    EXPECT_EQ(TextConstants::personalInfoNote(),
              "注：如需修改姓名、联系电话、连锁、门店，请拨打" + number + "或咨询小薇在线");
}

TEST(TextConstants, MadeOnceEvenWhenFirstUsedOnSeveralThreads) {
    // Sized in advance so that each thread has its own element to write and the vector does not
    // move while they run.
    std::vector<const std::string*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &TextConstants::personalInfoNote(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Comparing addresses, not contents, is what reveals a text that was built twice.
    for (const auto* text : seen) {
        EXPECT_EQ(text, seen.front());
    }
    // A later call from the main thread must return the same object too.
    EXPECT_EQ(&TextConstants::personalInfoNote(), seen.front());
}

}  // namespace
