/*
 * Sets the wide-build switch from the processor's feature bits during static initialisation.
 */
#include "playback/SfWideVectors.h"

#if defined(QRV_WIDE_VECTORS)
bool sfWideVectors = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif
