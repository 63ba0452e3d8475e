// Any bytes as the user state file: read as a state or as nothing, never a fault; what is
// read, written and read again is the same state, and written again the same bytes.
#include <algorithm>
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

// As UserState's ==, but the splitter's sizes compared one by one: Qt's == on an emptied list
// and a never-filled one hands memcmp a null pointer, which the sanitizer stops on.
bool same(const tl::app::UserState &a, const tl::app::UserState &b)
{
    if (!std::equal(a.splitterSizes.begin(), a.splitterSizes.end(), b.splitterSizes.begin(),
                    b.splitterSizes.end()))
        return false;
    tl::app::UserState x = a;
    tl::app::UserState y = b;
    x.splitterSizes = QList<int>();
    y.splitterSizes = QList<int>();
    return x == y;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tl::app::UserState read = tl::app::UserState::fromJson(bytes);
    check(read.places().size() <= tl::app::UserState::maxDocuments, "too many places kept");
    const QByteArray written = read.toJson();
    const tl::app::UserState again = tl::app::UserState::fromJson(written);
    check(same(again, read), "state read back differs");
    check(again.toJson() == written, "state written again differs");
    return 0;
}
