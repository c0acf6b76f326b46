/*
 * Pins the application's fixed texts character by character, checks that one of them is built
 * around the configured default password, and checks that some are shared with the common text
 * table.
 */
#include "app/core/HMText.h"

#include "app/core/BuildSettings.h"
#include "app/ui/util/TextConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HMText, TextsKeepTheirPunctuationAndChinese) {
    struct Case {
        // A view copies nothing, so the text behind each one has to outlive the table.
        std::string_view constant;
        std::string_view text;
    };
    const std::vector<Case> cases = {
        {HMText::loginOrRegister(), "登录/注册"},
        {HMText::accountEmpty(), "Veltrona账号不能为空"},
        {HMText::quickUseNote(), "注：在快速使用状态下仅可使用会员服务功能。"},
        {HMText::quickUseRejected(), "您的认证信息未审核通过，请联系Veltrona客服。"},
        {HMText::confirmQuitMember(), "确定退出该会员的服务？"},
        {HMText::or_(), "或"},
        {HMText::register_(), "注册"},
        {HMText::me(), "我"},
        {HMText::none(), "无"},
        {HMText::licensedPharmacist(), "职业药师"},
        {HMText::certifiedLicensedPharmacist(), "认证执业药师"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.constant, c.text);
}

TEST(HMText, AlreadyRegisteredShowsTheDefaultPasswordOfTheBuildSettings) {
    EXPECT_EQ(HMText::alreadyRegistered(),
              "您已注册，可尝试使用您所设定的密码或默认密码" + DEFAULT_PASSWORD() + "直接登录。");
}

// Comparing addresses proves that both names refer to the same string object. A separate copy with
// equal wording would fail.
TEST(HMText, SharedTextsAreTheCommonTablesOwn) {
    EXPECT_EQ(&HMText::systemPrompt(), &TextConstants::systemTip());
    EXPECT_EQ(&HMText::gender(), &TextConstants::sex());
    EXPECT_EQ(&HMText::quickUseRejected(), &TextConstants::auditRejectedHint());
}

}  // namespace
