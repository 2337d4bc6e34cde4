// Not allowed: the core may not see the user interface above it.
#include "platform/ui/Canvas.h"
