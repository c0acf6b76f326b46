#pragma once
// An image view that shows a picture from an address: the placeholder at
// once, the downloaded picture when it arrives (through the shared image
// loader and its cache). An empty address, a failed download or bytes that
// are no picture leave the placeholder. The completion, when given, runs
// once the load has ended either way (at once for an empty address).

#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

#include <functional>
#include <memory>
#include <string>

void setImageWithURL(const std::shared_ptr<platform::UIImageView>& imageView, const std::string& url,
                     const std::shared_ptr<platform::UIImage>& placeholder, std::function<void()> completion = {});
