#pragma once
// The drug library on the device: the table "cm_drug" of the application's
// database, kept open from the first use. The whole library is replaced in
// one transaction with one prepared insert, so that a failure leaves the
// table as it was.

#include "app/core/BaseDao.h"
#include "app/core/models/MedicationModels.h"
#include "app/core/models/ModelList.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace medication {

class DrugDao : public BaseDao {
public:
    // The one object over the application's database, made at its first use.
    // Main thread only.
    static const std::shared_ptr<DrugDao>& sharedInstance();

    // Opens the database and makes the table when it is missing.
    DrugDao();

    const std::string& createSql() const;
    // One row, unless it is refused (a drug id already stored): refused or
    // not, the answer is 0.
    int saveDrug(const DrugModel& drug);
    // Every row in the table's order (the order of insertion).
    ModelList<DrugModel> listAll();
    // The same without the rows of the given drug ids (a missing id counts
    // as the empty one); those rows are passed over without being made.
    ModelList<DrugModel> listAllExcept(const std::unordered_set<std::string>& drugIds);
    void deleteAll();
    // Empties the table and inserts the drugs in order, in one transaction;
    // false (and the table unchanged) when any statement fails.
    bool replaceAll(const ModelList<DrugModel>& drugs);
};

}  // namespace medication
