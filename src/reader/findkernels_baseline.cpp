// Builds the shared find loop under the baseline namespace.
#define TL_KERNEL_NS baseline
#include "reader/findkernels.inl"
