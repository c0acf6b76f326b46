#pragma once
// The business logic of a lesson's sections: asks the shared engine and hands
// the sections of each accepted reply to its delegate (held weakly).

#include "app/core/BaseBL.h"
#include "app/core/models/LearningModels.h"
#include "app/learning/SectionEngine.h"

#include <memory>
#include <string>

class SectionBLDelegate {
public:
    virtual ~SectionBLDelegate() = default;
    virtual void listSectionFinished(const ModelList<SectionModel>& sections) = 0;
};

class SectionBL : public BaseBL, public SectionEngineDelegate, public std::enable_shared_from_this<SectionBL> {
public:
    static std::shared_ptr<SectionBL> make() { return std::shared_ptr<SectionBL>(new SectionBL()); }

    std::shared_ptr<SectionBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SectionBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listSection(const std::string& lessonId);
    void listSectionFinished(const JsonValue& reply) override;

private:
    SectionBL() = default;
    std::weak_ptr<SectionBLDelegate> delegate_;
};
