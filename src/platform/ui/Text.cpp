#include "platform/ui/Text.h"

// Text carries data only; layout and glyphs belong to the drawing side.
