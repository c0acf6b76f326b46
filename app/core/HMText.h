#pragma once
// The fixed texts of the staff member's own road through the application:
// start screen, sign-in and quick use, registration and password reset, the
// qualification audit, the "我" tab and personal information, the rankings and
// the question before a member's service is ended. Shown exactly as they
// stand; they never change, each made once at its first use (thread-safe).
// The texts that the screens' common table also holds are that table's
// (TextConstants). Names that are C++ keywords carry a trailing underscore
// (or_, register_).

#include <string>

class HMText {
public:
    HMText() = delete;

    // Shared words.
    static const std::string& account();
    static const std::string& yourPhoneNumber();
    static const std::string& password();
    static const std::string& enterPassword();
    static const std::string& cannotBeEmpty();
    static const std::string& uploading();
    static const std::string& name();
    static const std::string& store();
    static const std::string& licensedPharmacist();
    static const std::string& takePhoto();
    static const std::string& chooseFromAlbum();
    static const std::string& done();
    static const std::string& ranking();
    static const std::string& points();
    static const std::string& cancel();
    static const std::string& ok();

    // Start screen, sign-in and quick use.
    static const std::string& staffAccount();
    static const std::string& accountEmpty();
    static const std::string& passwordEmpty();
    static const std::string& login();
    static const std::string& loggingIn();
    static const std::string& loginOrRegister();
    static const std::string& quickUse();
    static const std::string& tryIt();
    static const std::string& enterStaffPhone();
    static const std::string& registerNow();
    static const std::string& or_();
    static const std::string& wechat();
    static const std::string& confirm();
    static const std::string& systemPrompt();
    static const std::string& quickUseNote();
    static const std::string& quickUseNotSubmitted();
    static const std::string& quickUsePending();
    static const std::string& quickUseRejected();
    static const std::string& quickUseNotRegistered();
    static const std::string& accountNotRegistered();
    static const std::string& passwordWrongRetry();

    // Registration and password reset.
    static const std::string& register_();
    static const std::string& enterNewPassword();
    static const std::string& captcha();
    static const std::string& enterCaptcha();
    static const std::string& sendCaptcha();
    // "您已注册，可尝试使用您所设定的密码或默认密码", the default password that the
    // service gives new accounts (DEFAULT_PASSWORD), then "直接登录。".
    static const std::string& alreadyRegistered();
    static const std::string& notRegistered();
    static const std::string& enterPhone();
    static const std::string& registerSuccess();
    static const std::string& passwordChanged();
    static const std::string& captchaWrong();

    // Qualification audit.
    static const std::string& realNameAuth();
    static const std::string& enterYourName();
    static const std::string& pharmacy();
    static const std::string& uploadCertificateHint();
    static const std::string& enterPharmacyName();
    static const std::string& enterStoreName();
    static const std::string& auditSubmitted();

    // The "我" tab.
    static const std::string& me();
    static const std::string& examRecords();
    static const std::string& missions();
    static const std::string& income();
    static const std::string& verificationRecords();
    static const std::string& auditNotSubmitted();
    static const std::string& auditPending();
    static const std::string& auditRejected();
    static const std::string& certifiedPharmacist();
    static const std::string& certifiedLicensedPharmacist();

    // Personal information.
    static const std::string& none();
    static const std::string& headImage();
    static const std::string& telephone();
    static const std::string& chain();
    static const std::string& qrCard();
    static const std::string& gender();
    static const std::string& age();
    static const std::string& updateSuccess();
    static const std::string& uploadFailed();

    // Rankings.
    static const std::string& newUser();
    static const std::string& bloodPressureMeasure();
    static const std::string& personUnit();
    static const std::string& pointUnit();
    static const std::string& rankPrefix();
    static const std::string& rankSuffix();
    static const std::string& thisMonth();
    static const std::string& thisWeek();
    static const std::string& today();
    static const std::string& all();
    static const std::string& staff();
    static const std::string& bloodGlucoseMeasure();

    // Member home.
    static const std::string& confirmQuitMember();
};
