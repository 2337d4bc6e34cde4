// Not allowed: the backend may not see the game.
#include "colouring/GameManager.h"
