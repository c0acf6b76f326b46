#pragma once
// A patient-education article as the article lists give it: its fields, all
// texts, under their own names. The screens work on it as a dictionary.

#include "app/core/parsers/JsonValue.h"
#include "platform/foundation/PlistValue.h"

namespace NewsModel {

// "id", "firstClass", "secondClass", "title", "summary", "content",
// "imgUrl", "linkUrl", "deliverDate", "readerNum" and "tag", each only when
// the reply gives a value (a null picture is left out).
platform::PlistValue::Dictionary dictionaryOf(const JsonValue& article);

}  // namespace NewsModel
