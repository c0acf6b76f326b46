// The tickets of the messaging platform's QR codes, one per request of a
// staff member's business card.

#include "tools/sandbox/SandboxSeeds.h"

namespace sandbox {

namespace {

const char* const kTicketsTable = R"(CREATE TABLE qr_tickets (
    ticket TEXT PRIMARY KEY,
    user_name TEXT NOT NULL))";

const SeedRegistration registration({"qr-tickets", kFeatureData, {kTicketsTable}, {}});

}  // namespace

}  // namespace sandbox
