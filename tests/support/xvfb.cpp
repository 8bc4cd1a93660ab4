// tests/support/xvfb.cpp -- starts and stops private X servers and test programs
#include "tests/support/xvfb.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

XServer StartXvfb(int width, int height, int depth) {
    XServer server;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return server;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::string fdText = std::to_string(pipeFds[1]);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", "+extension", "RANDR", (char*)nullptr);
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return server;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd waitFor = {pipeFds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&waitFor, 1, 100) <= 0) continue;
        char c;
        ssize_t got = read(pipeFds[0], &c, 1);
        if (got <= 0 || c == '\n') break;
        number += c;
    }
    close(pipeFds[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return server;
    }
    server.pid = pid;
    server.display = ":" + number;
    return server;
}

void StopXvfb(XServer& server) {
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        if (WaitProgram(server.pid, 5) == -1) {
            kill(server.pid, SIGKILL);
            waitpid(server.pid, nullptr, 0);
        }
    }
    server.pid = -1;
    server.display.clear();
}

pid_t StartProgram(const std::string& program, const std::string& directory, const std::string& display,
                   const std::string& logPath, const std::vector<std::string>& environment) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        if (!logPath.empty()) {
            int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
        }
        execl(program.c_str(), program.c_str(), (char*)nullptr);
        _exit(127);
    }
    return pid;
}

int WaitProgram(pid_t pid, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ProgramRunning(pid_t pid) {
    // Looks without reaping, so WaitProgram still gets the exit code.
    siginfo_t info;
    memset(&info, 0, sizeof info);
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}
