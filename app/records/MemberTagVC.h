#pragma once
// "会员标签": the current member's tags. The number of changeable tags
// switched on, the fixed tags as one line ("系统标签：A，B"), and the changeable
// tags as tappable labels flowing in rows. A tag whose "selected" is 1 is
// switched on: counted and blue. A tap switches a tag of "selected" 0 on and
// any other off, at once, and sends the change; nothing switches it back,
// also when the server refuses the change or it fails.

#include "app/records/MemberTagBL.h"
#include "app/records/TagLabel.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIScrollView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MemberTagVC : public BaseViewController, public records::MemberTagBLDelegate {
public:
    // The rows' gap across and down.
    static constexpr double kGap = 12;

    void viewDidLoad() override;

    void listMemberTagModelFinished(const ModelList<MemberTagModel>& changeable,
                                    const ModelList<MemberTagModel>& fixed) override;
    void saveMemberTagModelFinished() override;
    void deleteMemberTagModelFinished() override;

    // A tap on the tag at the position.
    void tagLabelClickAction(int position);

    // The fixed tags' line: 系统标签：A，B, or 系统标签 without any.
    static std::string systemTagText(const ModelList<MemberTagModel>& fixed);
    // 共N个标签.
    static std::string countText(std::int64_t count);
    // The frames of labels of the sizes flowing in rows of the width, and
    // the height they take.
    struct Flow {
        std::vector<platform::CGRect> frames;
        double height = 0;
    };
    static Flow flowLayout(const std::vector<platform::CGSize>& sizes, double width);

    std::shared_ptr<platform::UIScrollView> scrollView;
    std::shared_ptr<platform::UILabel> labelTotalCount;
    std::shared_ptr<HMLabel> labelSystemTag;
    std::shared_ptr<platform::UIView> line;
    std::shared_ptr<platform::UIView> tagContainer;
    ModelList<MemberTagModel> tagArray;
    std::vector<std::shared_ptr<TagLabel>> tagLabels;
    std::int64_t selectedCount = 0;
    std::shared_ptr<records::MemberTagBL> memberTagBL;

private:
    void initView();
    void initCustomTagView();
};
