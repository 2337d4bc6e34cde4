// Not allowed: the camera builds on the engine alone.
#include "home/UIManager.h"
