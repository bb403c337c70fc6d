/* The PNG writer's implementation, compiled once.
   Depends on nothing but the C library. */
#ifdef _WIN32
#define STBIW_WINDOWS_UTF8
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
