// A deliberate break of the layer rule, for the test that shows it cannot
// compile: this file belongs to a target that links the core alone, and the
// core does not see the screens above it.

#include "app/screens/BaseViewController.h"
