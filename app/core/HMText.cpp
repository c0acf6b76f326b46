/*
 * Builds the already-registered notice by placing the given password between two phrases.
 */
#include "app/core/HMText.h"

std::string HMText::alreadyRegistered(std::string_view defaultPassword) {
    std::string text = "您已注册，可尝试使用您所设定的密码或默认密码";
    text += defaultPassword;
    text += "直接登录。";
    return text;
}
