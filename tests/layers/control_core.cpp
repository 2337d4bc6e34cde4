// Allowed: the core includes its own headers and the storage below it.
#include "platform/core/Engine.h"
#include "platform/storage/Files.h"
