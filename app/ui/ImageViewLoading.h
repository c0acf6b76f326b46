#pragma once
// Shows a picture from an address in an image view: the placeholder at once,
// then the picture when the image loader has it (memory, disk or network).
// A picture that cannot be had leaves the placeholder; a later call for the
// same view supersedes the earlier one.

#include "platform/ui/UIImageView.h"

#include <memory>
#include <string>

void setImageWithURL(const std::shared_ptr<platform::UIImageView>& view, const std::string& url,
                     const std::shared_ptr<platform::UIImage>& placeholder);
