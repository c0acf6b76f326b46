#pragma once
// The business logic of the drug library screen: downloads the changes,
// merges them into the table and hands the whole library to its delegate.

#include "app/core/BaseBL.h"
#include "app/medication/DrugEngine.h"

#include <memory>

namespace medication {

class DrugBLDelegate {
public:
    virtual ~DrugBLDelegate() = default;
    virtual void listDrugFinished(const ModelList<DrugModel>& library) = 0;
};

class DrugBL : public BaseBL, public DrugEngineDelegate, public std::enable_shared_from_this<DrugBL> {
public:
    static std::shared_ptr<DrugBL> make() { return std::shared_ptr<DrugBL>(new DrugBL()); }

    void setDelegate(std::weak_ptr<DrugBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listDrug();

    void listDrugFinished(const ModelList<DrugModel>& drugs, const std::string& version) override;

private:
    DrugBL() = default;
    std::weak_ptr<DrugBLDelegate> delegate_;
};

}  // namespace medication
