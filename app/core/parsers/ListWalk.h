#pragma once
// The list walk shared by the reply parsers: one new model per element of a
// list value (an array's elements, or an object's member values), filled by
// the parser's fill function and appended in order.

#include <memory>

#include "app/core/models/ModelList.h"
#include "app/core/parsers/JsonValue.h"

template <class Model, class Fill>
ModelList<Model> walkList(const JsonValue& list, Fill&& fill) {
    std::vector<JsonValue> elements = list.listElements();
    ModelList<Model> models;
    models.reserve(elements.size());
    for (const JsonValue& element : elements) {
        auto model = std::make_shared<Model>();
        fill(*model, element);
        models.push_back(std::move(model));
    }
    return models;
}
