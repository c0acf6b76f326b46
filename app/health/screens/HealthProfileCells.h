#pragma once
// The five cells of the health profile tree, all on one base that carries
// the tag of the node shown:
//
//   CellWithIconAndSub  a section: icon, title, arrow (50 high)
//   CellWithSub         a group: title, arrow (50)
//   CellWithPhoto       the case photos, four to a row, then the add button
//   CellWithDetail      a value row: title, value on the right ("无" dimmed)
//   CellWithHeadImg     the member's head image in a circle (75)
//
// Lines are drawn by the cells (15 in, 1 high, at the row's bottom).

#include "app/core/models/HealthModels.h"
#include "app/core/models/ModelList.h"
#include "app/health/screens/NodeData.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>

// The side of one square of the photo grid: (screen width - 75) / 4.
double CASE_PHOTO_SIDE();
// The height of the photo row for that many photos (the add button takes the
// place after the last one): 105, 195 and 285 for 3, 4 and 8 photos on a
// screen 375 wide.
double casePhotoRowHeight(std::size_t photoCount);

class CellHeanthProfile : public platform::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    std::optional<std::string> tagStr;
};

class CellWithIconAndSub : public CellHeanthProfile {
public:
    static std::shared_ptr<CellWithIconAndSub> make(const std::string& reuseIdentifier);
    using CellHeanthProfile::CellHeanthProfile;
    void configureCell(const NodeData::Dictionary& dataDict);
    // A section row keeps its line on the last row.
    void removeLine() {}

    std::shared_ptr<platform::UIImageView> imgIcon;
    std::shared_ptr<platform::UILabel> labelTitle;
    std::shared_ptr<platform::UIImageView> imgArrow;
    std::shared_ptr<platform::UIView> line;
};

class CellWithSub : public CellHeanthProfile {
public:
    static std::shared_ptr<CellWithSub> make(const std::string& reuseIdentifier);
    using CellHeanthProfile::CellHeanthProfile;
    void configureCell(const NodeData::Dictionary& dataDict);
    void removeLine();

    std::shared_ptr<platform::UILabel> labelTitle;
    std::shared_ptr<platform::UIImageView> imgArrow;
    std::shared_ptr<platform::UIView> line;
};

class CellWithPhoto : public CellHeanthProfile {
public:
    static std::shared_ptr<CellWithPhoto> make(const std::string& reuseIdentifier);
    using CellHeanthProfile::CellHeanthProfile;
    // Lays the grid out anew for the list.
    void configureCell(const ModelList<CaseImgModel>& caseImgs);

    ModelList<CaseImgModel> caseImgArray;
    std::shared_ptr<HMButton> buttonAddPhoto;

private:
    void initView();
};

class CellWithDetail : public CellHeanthProfile {
public:
    static std::shared_ptr<CellWithDetail> make(const std::string& reuseIdentifier);
    using CellHeanthProfile::CellHeanthProfile;
    void configureCell(const std::shared_ptr<NodeData>& node);
    void removeLine();

    std::shared_ptr<NodeData> nodeData;
    std::shared_ptr<platform::UILabel> labelTitle;
    std::shared_ptr<platform::UILabel> labelContent;
    std::shared_ptr<platform::UIView> line;
};

class CellWithHeadImg : public CellHeanthProfile {
public:
    static std::shared_ptr<CellWithHeadImg> make(const std::string& reuseIdentifier);
    using CellHeanthProfile::CellHeanthProfile;
    // The picture at the current member's head image address (MemberInfo).
    void configureCell(const std::shared_ptr<NodeData>& node);

    std::shared_ptr<NodeData> nodeData;
    std::shared_ptr<platform::UILabel> labelTitle;
    std::shared_ptr<platform::UIImageView> imgView;
    std::shared_ptr<platform::UIView> line;
};
