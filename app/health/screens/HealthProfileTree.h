#pragma once
// The 35 nodes of a member's health profile tree in six sections, each held
// under its own name, and the building of the whole tree from a loaded
// profile: titles, prompts, history types and the value texts.
//
//   基本信息  头像, 姓名, 性别, 年龄, 体重, 身高, 紧急联系人电话, 会员卡
//   健康信息  习惯, 劳动强度, 家用设备
//   用药信息  我的用药信息, 药物过敏史, 用药禁忌症
//   体检信息  疾病史 (高血压, 高血压并发症, 糖尿病, 糖尿病并发症, 高血脂,
//             心脑血管疾病), 用药史, 空腹血糖, 糖化血红蛋白, 总胆固醇,
//             甘油三酯, 高密度脂蛋白, 低密度脂蛋白
//   拍照病例  the photo row
//   健康报告  no rows
//
// A value row shows its item's summary ("无" or the set flags for the
// categories); a laboratory row shows its latest value with its unit
// ("7.0mmol/L", "6.5%") and nothing when the profile has none.

#include "app/core/models/HealthModels.h"
#include "app/health/screens/NodeData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HealthProfileNodes {
    std::vector<std::shared_ptr<NodeData>> dataArray;

    std::shared_ptr<NodeData> nodeBase, nodeHealth, nodeDrug, nodeExam, nodeCase, nodeReport;
    std::shared_ptr<NodeData> nodeBaseHeadImg, nodeBaseName, nodeBaseGender, nodeBaseAge, nodeBaseWeight,
        nodeBaseHeight, nodeBaseRelationshipTel, nodeBaseMsCardId;
    std::shared_ptr<NodeData> nodeDiseaseHistory, nodeDrugHistory, nodeValueFbg, nodeValueHbalc, nodeValueTc,
        nodeValueTg, nodeValueHdl, nodeValueLdl;
    std::shared_ptr<NodeData> nodeCaseDetail;
    std::shared_ptr<NodeData> nodeDiseaseHistoryHtn, nodeDiseaseHistoryHtnc, nodeDiseaseHistoryDm,
        nodeDiseaseHistoryGdc, nodeDiseaseHistoryAbl, nodeDiseaseHistoryCd;
    std::shared_ptr<NodeData> nodeHealthDrinkSmoke, nodeHealthLabourLevel, nodeHealthDevice;
    std::shared_ptr<NodeData> nodeDrugMine, nodeDrugCtd, nodeDrugMah;

    // Replaces every node with a new one built from the profile: all closed.
    void buildTree(const HealthProfileModel& profile);
    // The laboratory row of a history type (1 to 6); none for another type.
    std::shared_ptr<NodeData> labValueNode(std::int64_t type) const;
    // The node whose tag is given; none for an unknown tag.
    std::shared_ptr<NodeData> nodeWithTag(const std::string& tag) const;
};

namespace health {

// A history value as its row shows it: "6.5%" for type 1, "7.0mmol/L" for the others.
std::string labValueText(std::int64_t type, double value);

}  // namespace health
