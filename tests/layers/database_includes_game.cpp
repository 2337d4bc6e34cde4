// Not allowed: the game database may not see the behaviours above it.
#include "colouring/GameManager.h"
