// Not allowed: storage sits below the core.
#include "platform/core/Engine.h"
