#pragma once

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tl::test {
using namespace tl::catalogue;

// A user whom file permissions bind. The tests themselves when they do not run as root;
// under root, a child process that has given root up for the user "nobody", since root may
// write any file whatever its permissions say.
class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (::geteuid() != 0) {
            uid_ = ::geteuid();
            gid_ = ::getegid();
            return;
        }
        if (const passwd *nobody = ::getpwnam("nobody")) {
            uid_ = nobody->pw_uid;
            gid_ = nobody->pw_gid;
        }
    }

    bool available() const { return uid_ != 0; }
    // Files of another user can be made only by root.
    static bool canMakeOthersFiles() { return ::geteuid() == 0; }

    // Makes the file or folder this user's (it already is when the tests are not root).
    void own(const std::string &path) const
    {
        if (::geteuid() == 0)
            (void)::lchown(path.c_str(), uid_, gid_);
    }

    // What `body` gives when run as this user.
    std::string run(const std::function<std::string()> &body) const
    {
        if (::geteuid() != 0)
            return body();
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return "no pipe";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            std::string result = "could not become an ordinary user";
            if (::setgroups(0, nullptr) == 0 && ::setgid(gid_) == 0 && ::setuid(uid_) == 0)
                result = body();
            for (size_t done = 0; done < result.size();) {
                const ssize_t n = ::write(pipeEnds[1], result.data() + done, result.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        std::string result;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            result.append(buffer, static_cast<size_t>(n));
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return result;
    }

private:
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

} // namespace tl::test
