#pragma once
// An image view showing a picture from an address: the placeholder at once,
// the downloaded picture when it arrives (through the image loader's caches).
// An empty address keeps the placeholder. Main thread only.

#include "platform/ui/UIImageView.h"

#include <memory>
#include <string>

void setImageWithURL(const std::shared_ptr<platform::UIImageView>& imageView, const std::string& url,
                     const std::shared_ptr<platform::UIImage>& placeholder);
