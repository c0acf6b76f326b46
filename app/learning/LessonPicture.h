#pragma once
// The address of a lesson's large picture (the carousel and the section
// screen's header); empty, so that the placeholder "Logo" stays, for an
// address without a folder before its file name.

#include "app/core/models/LearningModels.h"

#include <string>

std::string largeLessonPictureURL(const LessonModel& lesson);
