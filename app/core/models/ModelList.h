#pragma once
// The shapes in which reply parsers hand back lists: models in reply order,
// and for paged replies the list together with its page.

#include <memory>
#include <vector>

#include "app/ui/util/Page.h"

template <class Model>
using ModelList = std::vector<std::shared_ptr<Model>>;

template <class Model>
struct PagedList {
    ModelList<Model> list;
    Page page;
};
