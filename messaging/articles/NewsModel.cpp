/*
 * Turns an article of a reply into the dictionary the article screens pass on, using a fixed list
 * of field names.
 */
#include "messaging/articles/NewsModel.h"

#include "messaging/home/TabRouting.h"

namespace NewsModel {

platform::PlistValue::Dictionary dictionaryOf(const JsonValue& article) {
    return tabrouting::textDictionary(article, {"id", "firstClass", "secondClass", "title", "summary", "content",
                                                "imgUrl", "linkUrl", "deliverDate", "readerNum", "tag"});
}

}  // namespace NewsModel
