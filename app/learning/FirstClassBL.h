#pragma once
// The business logic of the knowledge classes: asks the shared engine and
// hands the class names to its delegate (held weakly).

#include "app/core/BaseBL.h"
#include "app/learning/FirstClassEngine.h"

#include <memory>
#include <string>
#include <vector>

class FirstClassBLDelegate {
public:
    virtual ~FirstClassBLDelegate() = default;
    virtual void listFirstClassFinished(const std::vector<std::string>& firstClasses) = 0;
};

class FirstClassBL : public BaseBL, public FirstClassEngineDelegate, public std::enable_shared_from_this<FirstClassBL> {
public:
    static std::shared_ptr<FirstClassBL> make() { return std::shared_ptr<FirstClassBL>(new FirstClassBL()); }

    std::shared_ptr<FirstClassBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FirstClassBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listFirstClass();
    void listFirstClassFinished(const std::vector<std::string>& firstClasses) override;

private:
    FirstClassBL() = default;
    std::weak_ptr<FirstClassBLDelegate> delegate_;
};
