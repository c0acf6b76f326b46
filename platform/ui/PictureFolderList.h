#pragma once
// The pictures of a folder offered as a list: a row for each PNG or JPEG
// file, in name order, with the file's name dark on white; the list scrolls
// when they do not all fit, and a tap on a row hands that file to the
// handler. The photo picker's library and the code scanner's stand-in camera
// offer their pictures so.

#include "platform/ui/UITableView.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class PictureFolderList : public UITableView {
public:
    using Handler = std::function<void(const std::filesystem::path& picture)>;

    // The folder's PNG and JPEG files, in name order; none when it is missing.
    static std::vector<std::filesystem::path> picturesIn(const std::filesystem::path& folder);

    PictureFolderList(std::vector<std::filesystem::path> pictures, Handler handler);

    const std::vector<std::filesystem::path>& pictures() const;

private:
    class Rows;
    std::shared_ptr<Rows> rows_;
};

}  // namespace platform
