#pragma once
// Copies the models of a parsed list so that a test can compare them with the
// expected models in one step.

#include <vector>

#include "app/core/models/ModelList.h"

template <class Model>
std::vector<Model> values(const ModelList<Model>& list) {
    std::vector<Model> out;
    for (const auto& model : list) out.push_back(*model);
    return out;
}
