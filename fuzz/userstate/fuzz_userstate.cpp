// Any bytes as the user state file: read as a state or as nothing, never a fault; what is
// read, written and read again is the same state, and written again the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "app/userstate.h"

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_userstate: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tl::app::UserState read = tl::app::UserState::fromJson(bytes);
    check(read.places().size() <= tl::app::UserState::maxDocuments, "too many places kept");
    const QByteArray written = read.toJson();
    const tl::app::UserState again = tl::app::UserState::fromJson(written);
    check(again == read, "state read back differs");
    check(again.toJson() == written, "state written again differs");
    return 0;
}
