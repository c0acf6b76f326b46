#pragma once
// The bridge from the core's callback table to the facade. The core calls
// the table's functions on its own threads (response, transfer, call
// events); each copies what it was given and hands it to the facade's serial
// queue, where a result completes the request kept under its client number
// and a push goes to the facade's push receiver. Nothing runs on the core's
// threads but the copy.
//
// One facade is attached at a time; after detach() the table's functions
// drop what they are given.

#include "clientlib/FacadeContext.h"
#include "servicecore/source/KWBCallbackInterface.h"

#include <memory>

namespace CallbackBridge {

const KWBCallbackInterface& table();
void attach(const std::shared_ptr<FacadeContext>& context);
void detach();

}  // namespace CallbackBridge
