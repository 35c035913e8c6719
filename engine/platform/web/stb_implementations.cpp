// The stb libraries' code for the web build. On the desktop it comes from Debian's libstb;
// in the browser it is compiled in here (on its own, outside the unity batches, so these
// switches reach no other file).

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
