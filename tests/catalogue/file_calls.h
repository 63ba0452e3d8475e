#pragma once

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "catalogue/fileio.h"

namespace tl::test {

struct FileCallPlan {
    int at = 0; // 0: by kind
    detail::FileCall kind = detail::FileCall::Open;
    int error = 0;
    bool kill = false;
    int count = 0;
};

// Plays a failing disk or a sudden end through the file layer's seam while it lives: counts
// the catalogue files' file-system calls and fails, or kills the process at, the one asked.
class FileCalls {
public:
    using Call = detail::FileCall;
    using Plan = FileCallPlan;

    FileCalls() { detail::fileCallHook = &hook; }
    ~FileCalls()
    {
        detail::fileCallHook = nullptr;
        plan_ = Plan{};
    }
    FileCalls(const FileCalls &) = delete;
    FileCalls &operator=(const FileCalls &) = delete;

    // Every call of this kind fails with `error`.
    void failEvery(Call call, int error) { plan_ = Plan{.kind = call, .error = error}; }
    // The number-th call from now on (1 for the next one) fails with `error`.
    void failAt(int number, int error) { plan_ = Plan{.at = number, .error = error}; }
    // The process is killed just before the number-th call from now on.
    void killAt(int number) { plan_ = Plan{.at = number, .kill = true}; }

    // Calls made since the last plan was set.
    int count() const { return plan_.count; }

private:
    static int hook(Call call)
    {
        ++plan_.count;
        if (plan_.at == 0)
            return plan_.error && call == plan_.kind ? plan_.error : 0;
        if (plan_.count != plan_.at)
            return 0;
        if (plan_.kill)
            ::kill(::getpid(), SIGKILL);
        return plan_.error;
    }

    static inline Plan plan_;
};

} // namespace tl::test
