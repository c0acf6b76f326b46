#pragma once
// The fixed texts of the staff member's own road through the application:
// start screen, sign-in and quick use, registration and password reset, the
// qualification audit, the "我" tab and personal information, the rankings and
// the question before a member's service is ended. Shown exactly as they
// stand; they never change. Names that are C++ keywords carry a trailing
// underscore (or_, register_).

#include <string>
#include <string_view>

class HMText {
public:
    HMText() = delete;

    // Shared words.
    static constexpr std::string_view account = "账号";
    static constexpr std::string_view yourPhoneNumber = "您的手机号码";
    static constexpr std::string_view password = "密码";
    static constexpr std::string_view enterPassword = "填写密码";
    static constexpr std::string_view cannotBeEmpty = "不能为空";
    static constexpr std::string_view uploading = "上传中";
    static constexpr std::string_view name = "姓名";
    static constexpr std::string_view store = "门店";
    static constexpr std::string_view licensedPharmacist = "职业药师";
    static constexpr std::string_view takePhoto = "拍照";
    static constexpr std::string_view chooseFromAlbum = "从相册选择";
    static constexpr std::string_view done = "完成";
    static constexpr std::string_view ranking = "排名";
    static constexpr std::string_view points = "积分";
    static constexpr std::string_view cancel = "取消";
    static constexpr std::string_view ok = "确定";

    // Start screen, sign-in and quick use.
    static constexpr std::string_view staffAccount = "店员账号";
    static constexpr std::string_view accountEmpty = "Veltrona账号不能为空";
    static constexpr std::string_view passwordEmpty = "密码不能为空";
    static constexpr std::string_view login = "登录";
    static constexpr std::string_view loggingIn = "登录中";
    static constexpr std::string_view loginOrRegister = "登录/注册";
    static constexpr std::string_view quickUse = "快速使用";
    static constexpr std::string_view tryIt = "体验一下";
    static constexpr std::string_view enterStaffPhone = "请输入店员的手机号码";
    static constexpr std::string_view registerNow = "马上注册";
    static constexpr std::string_view or_ = "或";
    static constexpr std::string_view wechat = "微信";
    static constexpr std::string_view confirm = "确认";
    static constexpr std::string_view systemPrompt = "系统提示";
    static constexpr std::string_view quickUseNote = "注：在快速使用状态下仅可使用会员服务功能。";
    static constexpr std::string_view quickUseNotSubmitted = "您还未提交认证信息，请登录并提交认证信息。";
    static constexpr std::string_view quickUsePending = "您的认证信息正在审核中，请稍后快速使用。";
    static constexpr std::string_view quickUseRejected = "您的认证信息未审核通过，请联系Veltrona客服。";
    static constexpr std::string_view quickUseNotRegistered = "您还未注册。为了确保您正常使用，建议您立即注册。";
    static constexpr std::string_view accountNotRegistered = "账号未注册，请先注册。";
    static constexpr std::string_view passwordWrongRetry = "密码错误，请重试。";

    // Registration and password reset.
    static constexpr std::string_view register_ = "注册";
    static constexpr std::string_view enterNewPassword = "填写新密码";
    static constexpr std::string_view captcha = "验证码";
    static constexpr std::string_view enterCaptcha = "填写验证码";
    static constexpr std::string_view sendCaptcha = "发送验证码";
    // "您已注册，可尝试使用您所设定的密码或默认密码", the default password that the
    // service gives new accounts, then "直接登录。", joined without separators.
    static std::string alreadyRegistered(std::string_view defaultPassword);
    static constexpr std::string_view notRegistered = "您未注册，请注册。";
    static constexpr std::string_view enterPhone = "请输入手机号。";
    static constexpr std::string_view registerSuccess = "注册成功，请登录。";
    static constexpr std::string_view passwordChanged = "密码修改成功，请登录。";
    static constexpr std::string_view captchaWrong = "验证码错误，请重新输入。";

    // Qualification audit.
    static constexpr std::string_view realNameAuth = "实名认证";
    static constexpr std::string_view enterYourName = "填写您的姓名";
    static constexpr std::string_view pharmacy = "药店";
    static constexpr std::string_view uploadCertificateHint = "请上传医师执业证书或手持工牌照";
    static constexpr std::string_view enterPharmacyName = "填写您所在的药店名称";
    static constexpr std::string_view enterStoreName = "填写门店名称";
    static constexpr std::string_view auditSubmitted = "认证信息提交成功，请耐心等待审核。";

    // The "我" tab.
    static constexpr std::string_view me = "我";
    static constexpr std::string_view examRecords = "考试记录";
    static constexpr std::string_view missions = "任务";
    static constexpr std::string_view income = "收入";
    static constexpr std::string_view verificationRecords = "核销记录";
    static constexpr std::string_view auditNotSubmitted = "未提交审核";
    static constexpr std::string_view auditPending = "实名认证审核中";
    static constexpr std::string_view auditRejected = "认证未通过";
    static constexpr std::string_view certifiedPharmacist = "认证普通药师";
    static constexpr std::string_view certifiedLicensedPharmacist = "认证执业药师";

    // Personal information.
    static constexpr std::string_view none = "无";
    static constexpr std::string_view headImage = "头像";
    static constexpr std::string_view telephone = "联系电话";
    static constexpr std::string_view chain = "连锁";
    static constexpr std::string_view qrCard = "二维码名片";
    static constexpr std::string_view gender = "性别";
    static constexpr std::string_view age = "年龄";
    static constexpr std::string_view updateSuccess = "更新成功";

    // Rankings.
    static constexpr std::string_view newUser = "新增用户";
    static constexpr std::string_view bloodPressureMeasure = "血压测量";
    static constexpr std::string_view personUnit = "人";
    static constexpr std::string_view pointUnit = "分";
    static constexpr std::string_view rankPrefix = "第";
    static constexpr std::string_view rankSuffix = "名";
    static constexpr std::string_view thisMonth = "本月";
    static constexpr std::string_view thisWeek = "本周";
    static constexpr std::string_view today = "今日";
    static constexpr std::string_view all = "全部";
    static constexpr std::string_view staff = "店员";
    static constexpr std::string_view bloodGlucoseMeasure = "血糖测量";

    // Member home.
    static constexpr std::string_view confirmQuitMember = "确定退出该会员的服务？";
};
