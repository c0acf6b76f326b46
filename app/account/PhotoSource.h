#pragma once
// Where a photo comes from: the sheet "取消", "拍照", "从相册选择" over the
// screen, then a new photo picker of the chosen source (no editing) with the
// delegate, presented animated and handed to `opened` so the screen can keep it.

#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>

void presentPhotoSource(const std::shared_ptr<platform::UIViewController>& screen,
                        const std::shared_ptr<platform::UIImagePickerControllerDelegate>& delegate,
                        std::function<void(std::shared_ptr<platform::UIImagePickerController>)> opened);
