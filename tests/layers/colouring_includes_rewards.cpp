// Not allowed: the rewards build on the colouring scene, not the other way.
#include "rewards/ButtonOfPoint.h"
