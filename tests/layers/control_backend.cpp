// Allowed: the backend sees the whole engine layer.
#include "platform/3d/Mesh.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
