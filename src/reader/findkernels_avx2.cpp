// Builds the shared find loop under the avx2 namespace.
#define TL_KERNEL_NS avx2
#include "reader/findkernels.inl"
