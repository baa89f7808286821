// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>

// Another user than root, for tests about permissions: an id no account has.
inline constexpr uid_t OtherUid = 4321;
inline constexpr gid_t OtherGid = 4322;

// Runs `body` in a forked child that has given up root for uid and gid (no
// supplementary groups). The body answers what went wrong, or nothing; the
// answer comes back here, and a child that could not switch or that died
// says so. Root only: the caller skips otherwise.
inline QByteArray RunAsUser(uid_t uid, gid_t gid, const std::function<QByteArray()>& body)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no fork";
    if (child == 0) {
        ::close(pipeFds[0]);
        QByteArray answer;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0
            || ::setresuid(uid, uid, uid) != 0 || ::geteuid() != uid)
            answer = "could not become the other user";
        else
            answer = body();
        if (answer.isEmpty())
            answer = "ok";
        (void)!::write(pipeFds[1], answer.constData(), size_t(answer.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray answer;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (answer.isEmpty())
        return "the child ended without an answer";
    return answer == "ok" ? QByteArray() : answer;
}
