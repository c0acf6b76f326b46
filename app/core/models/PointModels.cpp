/*
 * Picks the text of the add-a-method row by the record's type; a missing type counts as 0 and
 * gives empty text.
 */
#include "app/core/models/PointModels.h"

#include "app/ui/util/TextConstants.h"

std::string SettlementMethodModel::getAccount() const {
    switch (type.value_or(0)) {
    case 1: return TextConstants::addPhoneNumber();
    case 2: return TextConstants::addBankCard();
    case 3: return TextConstants::addAlipayAccount();
    default: return {};
    }
}
