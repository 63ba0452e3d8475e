// Builds the shared find loop under the avx512 namespace.
#define TL_KERNEL_NS avx512
#include "reader/findkernels.inl"
