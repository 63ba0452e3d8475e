/*
 * Lists the find-kernel variants this processor can run, with baseline first and each wider
 * instruction set after it. bestFind() takes the last of them.
 */
#include "reader/findkernels.h"

namespace tl::reader::kernels {

namespace baseline {
extern const FindKernels findKernels;
}
#if defined(__x86_64__)
namespace avx2 {
extern const FindKernels findKernels;
}
namespace avx512 {
extern const FindKernels findKernels;
}
#endif

std::vector<const FindKernels *> availableFind()
{
    std::vector<const FindKernels *> variants{&baseline::findKernels};
#if defined(__x86_64__)
    // On x86-64, a processor without popcnt gets only the baseline, whatever vector extensions it
    // reports.
    if (!__builtin_cpu_supports("popcnt"))
        return variants;
    if (__builtin_cpu_supports("avx2"))
        variants.push_back(&avx2::findKernels);
    if (__builtin_cpu_supports("avx512bw"))
        variants.push_back(&avx512::findKernels);
#endif
    return variants;
}

const FindKernels &bestFind()
{
    // Picked on the first call and kept from then on.
    static const FindKernels &chosen = *availableFind().back();
    return chosen;
}

} // namespace tl::reader::kernels
