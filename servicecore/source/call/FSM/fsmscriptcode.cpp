/*
 * Prints a failed check to stderr and aborts, so no caller runs on past it.
 */
#include "servicecore/source/call/FSM/fsmscriptcode.h"

#include <cstdio>
#include <cstdlib>

namespace fsm {

void assertionFailed(const char* text, const char* file, int line) {
    std::fprintf(stderr, "fsm assertion failed: %s (%s:%d)\n", text, file, line);
    std::abort();
}

}  // namespace fsm
