// The one definition of the image decoder's functions for the whole program;
// every other user includes <stb_image.h> without the implementation macro.
// Pictures are PNG files: the decoders of the other formats stay out (fuzzing
// found a signed overflow in the PNM header reader).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
