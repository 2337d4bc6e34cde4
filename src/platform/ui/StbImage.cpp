// The one definition of the image decoder's functions for the whole program;
// every other user includes <stb_image.h> without the implementation macro.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
