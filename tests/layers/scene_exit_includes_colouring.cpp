// Not allowed: leaving a scene builds on the ad service alone.
#include "colouring/GameManager.h"
