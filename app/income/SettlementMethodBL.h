#pragma once
// The business logic of the payout methods and their add screens. The list
// reaches the screen shaped: for the types 1, 2 and 3 in this order, every
// method of the type in server order, or one placeholder holding only the
// type where there is none; other types are left out.

#include "app/core/BaseBL.h"
#include "app/income/SettlementMethodEngine.h"

#include <memory>
#include <string>

// A screen answers the results of the requests it makes.
class SettlementMethodBLDelegate {
public:
    virtual ~SettlementMethodBLDelegate() = default;
    virtual void listAllSettlementMethodFinished(const ModelList<SettlementMethodModel>& methods) { (void)methods; }
    virtual void saveSettlementMethodFinished(const std::shared_ptr<PublicResponseParams>& result) { (void)result; }
    virtual void updateInUseMethodFinished(const std::shared_ptr<PublicResponseParams>& result) { (void)result; }
};

class SettlementMethodBL : public BaseBL,
                           public SettlementMethodEngineDelegate,
                           public std::enable_shared_from_this<SettlementMethodBL> {
public:
    static std::shared_ptr<SettlementMethodBL> make() {
        return std::shared_ptr<SettlementMethodBL>(new SettlementMethodBL());
    }

    static ModelList<SettlementMethodModel> shapeMethodList(const ModelList<SettlementMethodModel>& methods);

    std::shared_ptr<SettlementMethodBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SettlementMethodBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listAllSettlementMethod(const std::string& userId);
    void saveSettlementMethod(const std::string& userId, const std::string& account, std::int64_t type);
    void updateInUseMethod(const std::string& userId, const std::string& id);

    void listAllSettlementMethodFinished(const ModelList<SettlementMethodModel>& methods) override;
    void saveSettlementMethodFinished(const std::shared_ptr<PublicResponseParams>& result) override;
    void updateInUseMethodFinished(const std::shared_ptr<PublicResponseParams>& result) override;

private:
    SettlementMethodBL() = default;
    SettlementMethodEngine& engine();

    std::weak_ptr<SettlementMethodBLDelegate> delegate_;
};
