// Must not compile: the host sits beside the framework, not above it, so the framework's headers
// are not on its include path. The test layer_boundary builds this and expects that error.
#include "framework/orvo_script_helper.h"
