/*
 * Lists the kernel variants this processor can run: the baseline first, then AVX2 and AVX-512BW,
 * each only when BMI2 and POPCNT are also reported. `best` takes the last of them.
 */
#include "reader/kernels.h"

namespace tl::reader::kernels {

namespace baseline {
extern const Kernels kernels;
}
#if defined(__x86_64__)
namespace avx2 {
extern const Kernels kernels;
}
namespace avx512 {
extern const Kernels kernels;
}
#endif

std::vector<const Kernels *> available()
{
    std::vector<const Kernels *> variants{&baseline::kernels};
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
        __builtin_cpu_supports("popcnt"))
        variants.push_back(&avx2::kernels);
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2") &&
        __builtin_cpu_supports("popcnt"))
        variants.push_back(&avx512::kernels);
#endif
    return variants;
}

const Kernels &best()
{
    // Set once, on the first call, so the CPU checks run only then and every caller shares one
    // variant.
    static const Kernels &chosen = *available().back();
    return chosen;
}

} // namespace tl::reader::kernels
