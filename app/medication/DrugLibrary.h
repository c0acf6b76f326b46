#pragma once
// Bringing the drug library on the device up to date with a reply of the
// server, and the library's version.
//
// The version is a date "yyyyMMdd": the user defaults' "DRUG_LIB_VERSION",
// else the one the bundle's "DBConfig.plist" ships with.

#include "app/core/models/MedicationModels.h"
#include "app/core/models/ModelList.h"
#include "app/medication/DrugDao.h"

#include <string>

namespace medication {

std::string drugLibraryVersion();

// The sort order of the library: by the upper-case pinyin of the names
// (ASCII byte by byte, other texts by Unicode collation), each key computed
// once per drug. Equal keys keep their order.
void sortByPinyin(ModelList<DrugModel>& drugs);

// Merges the reply's drugs into the table and answers the library as the
// table then holds it. An empty reply changes nothing. Otherwise the reply's
// drugs and the table's rows of other drug ids make one list sorted by
// pinyin, one per drug id (the reply's copy wins over the table's, so a
// renamed drug shows its new name; of a drug id the reply holds twice, the
// copy that sorts first), which replaces the table in one transaction. The reply's "currentVersion" ("yyyy-MM-dd") is
// stored as the library's version only after the commit; a failed replacement keeps table and version as they were.
ModelList<DrugModel> mergeDrugLibrary(DrugDao& dao, const ModelList<DrugModel>& reply,
                                      const std::string& currentVersion);

}  // namespace medication
