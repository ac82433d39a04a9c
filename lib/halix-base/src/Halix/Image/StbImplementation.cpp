// The one compiled copy of stb_image and stb_image_write inside libhalix-base. The library is built
// with hidden visibility, so these functions stay private to it: other libraries that need the
// decoder compile their own copy instead of reaching into this one.
//
// Compiled here rather than linked from the distribution's libstb, so that libhalix-base needs
// nothing beyond the standard runtime libraries at run time and sanitizer builds instrument the
// decoder too.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

#pragma GCC diagnostic pop
