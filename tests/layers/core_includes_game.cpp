// Not allowed: the engine layer may not see the game.
#include "colouring/GameManager.h"
