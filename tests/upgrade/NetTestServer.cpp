/*
 * Runs the loopback test server as a python3 child process, at most once for the test program, and
 * registers it as a gtest global environment so that TearDown stops it after all tests. NetServer
 * starts it on first use and reads its ports and certificate from the first line it prints.
 * ClosedPort gives a loopback port with no listener.
 */
#include "tests/upgrade/NetTestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cb::upgrade::test {

namespace {

class TServerEnvironment : public ::testing::Environment {
public:
    void Start() {
        // A running child or an earlier failure returns at once, so every test after a failed
        // start still sees FFailed.
        if (FPid > 0 || FFailed) return;
        int out[2], in[2];
        if (::pipe(out) != 0 || ::pipe(in) != 0) {
            FFailed = true;
            return;
        }
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(out[1], 1);
            ::dup2(in[0], 0);
            ::close(out[0]);
            ::close(in[1]);
            ::execl("/usr/bin/python3", "python3", CB_NET_TEST_SERVER, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        // The write end of the child's stdin stays open until TearDown closes it.
        FStdin = in[1];
        FILE* f = ::fdopen(out[0], "r");
        char line[4096] = {0};
        char cert[4096] = {0};
        // The first line must be "PORT <port> <proxy> <secure> <cert>". Fewer than four fields
        // marks the start as failed.
        if (!f || !std::fgets(line, sizeof line, f) ||
            std::sscanf(line, "PORT %d %d %d %4095s", &FServer.Port, &FServer.ProxyPort, &FServer.SecurePort, cert) !=
                4) {
            FFailed = true;
        }
        FServer.CACertificates = cert;
    }
    void TearDown() override {
        if (FPid > 0) {
            ::close(FStdin);
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
            FPid = -1;
        }
    }
    TNetTestServer FServer;
    bool FFailed = false;

private:
    pid_t FPid = -1;
    int FStdin = -1;
};

TServerEnvironment* GEnvironment =
    static_cast<TServerEnvironment*>(::testing::AddGlobalTestEnvironment(new TServerEnvironment));

}  // namespace

const TNetTestServer& NetServer() {
    GEnvironment->Start();
    EXPECT_FALSE(GEnvironment->FFailed) << "the loopback test server (/usr/bin/python3 " CB_NET_TEST_SERVER
                                           ") did not start";
    return GEnvironment->FServer;
}

int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace cb::upgrade::test
