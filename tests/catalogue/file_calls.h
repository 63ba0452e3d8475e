#pragma once

#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <vector>

#include "common/fileio.h"

namespace tl::test {
using namespace tl::catalogue;

struct FileCallPlan {
    int at = 0; // 0: by kind
    detail::FileCall kind = detail::FileCall::Open;
    int error = 0;
    bool kill = false;
};

// Plays a failing disk or a sudden end through the file layer's seam while it lives: notes
// the catalogue files' file-system calls and fails, or kills the process at, the one asked.
class FileCalls {
public:
    using Call = detail::FileCall;
    using Plan = FileCallPlan;

    FileCalls() { detail::fileCallHook = &hook; }
    ~FileCalls()
    {
        detail::fileCallHook = nullptr;
        plan(Plan{});
    }
    FileCalls(const FileCalls &) = delete;
    FileCalls &operator=(const FileCalls &) = delete;

    // Every call of this kind fails with `error`.
    void failEvery(Call call, int error) { plan(Plan{.kind = call, .error = error}); }
    // The number-th call from now on (1 for the next one) fails with `error`.
    void failAt(int number, int error) { plan(Plan{.at = number, .error = error}); }
    // The process is killed just before the number-th call from now on.
    void killAt(int number) { plan(Plan{.at = number, .kill = true}); }

    // The calls made since the last plan was set, in order.
    static const std::vector<Call> &made() { return made_; }

    static const char *name(Call call)
    {
        static const char *const names[] = {"open",   "read", "write",  "fsync",
                                            "fchmod", "link", "rename", "unlink"};
        return names[static_cast<int>(call)];
    }

private:
    static void plan(Plan plan)
    {
        plan_ = plan;
        made_.clear();
    }

    static int hook(Call call)
    {
        made_.push_back(call);
        if (plan_.at == 0)
            return plan_.error && call == plan_.kind ? plan_.error : 0;
        if (static_cast<int>(made_.size()) != plan_.at)
            return 0;
        if (plan_.kill)
            ::kill(::getpid(), SIGKILL);
        return plan_.error;
    }

    static inline Plan plan_;
    static inline std::vector<Call> made_;
};

} // namespace tl::test
