// Not allowed: the engine layer may not see the backend.
#include "backend/GlRenderer.h"
