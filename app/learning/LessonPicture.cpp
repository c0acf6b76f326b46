/*
 * Passes the address on only when its last slash is past index 0: "a.png" and "/a.png" give an
 * empty string.
 */
#include "app/learning/LessonPicture.h"

#include "app/ui/util/ImgUrlUtils.h"

std::string largeLessonPictureURL(const LessonModel& lesson) {
    const std::string url = lesson.imgUrl.value_or("");
    const auto slash = url.rfind('/');
    if (slash == std::string::npos || slash < 1) return {};
    return ImgUrlUtils::getImgUrl(url);
}
