// Not allowed: the engine layer may not see the backend.
#include "backend/gl/GlRenderer.h"
