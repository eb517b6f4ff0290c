// The demos' tick count, read the way the layer reads it.
#include "reference_window.h"

#include <time.h>

uint32_t tickCount(void) {
    struct timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (uint32_t)((unsigned long long)now.tv_sec * 1000ull +
                      (unsigned long long)now.tv_nsec / 1000000ull);
}
