// tests/support/child_process.cpp -- fork and exec, bounded waits and ends of test children
#include "tests/support/child_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The pause between two looks at a child in WaitForChildExit, so a wait can run past its deadline
// by about this much.
const auto pollInterval = std::chrono::milliseconds(10);

}  // namespace

pid_t StartChild(const ChildCommand& command, ChildPipes* pipes) {
    if (command.argv.empty()) return -1;
    // A caller asking for a pipe without a place for its ends is refused before anything is
    // opened, so no descriptor leaks.
    if ((command.pipeInput || command.pipeOutput) && pipes == nullptr) return -1;
    // The test's ends close in the child at its exec; the child's ends become
    // its standard input and output.
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    // dup2 clears close-on-exec on its copy, so descriptors 0 and 1 survive the exec while these
    // originals close. A child still holding the write end of its own input pipe would never read
    // end of file.
    if (command.pipeInput && pipe2(input, O_CLOEXEC) != 0) return -1;
    if (command.pipeOutput && pipe2(output, O_CLOEXEC) != 0) {
        if (command.pipeInput) {
            close(input[0]);
            close(input[1]);
        }
        return -1;
    }
    // Everything the child needs is built before the fork: only async-signal-safe
    // calls and putenv run between fork and exec.
    std::vector<char*> args;
    for (const std::string& arg : command.argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // putenv keeps a pointer to each string instead of copying it, so the child needs writable
    // strings that last until the exec.
    std::vector<std::string> environment = command.environment;
    pid_t pid = fork();
    if (pid != 0) {
        // The test gives up the child's ends, otherwise its own open write end would keep
        // fromChild from ever reaching end of file.
        if (command.pipeInput) close(input[0]);
        if (command.pipeOutput) close(output[1]);
        if (pid < 0) {
            if (command.pipeInput) close(input[1]);
            if (command.pipeOutput) close(output[0]);
            return pid;
        }
        if (pipes != nullptr) {
            pipes->toChild = command.pipeInput ? input[1] : -1;
            pipes->fromChild = command.pipeOutput ? output[0] : -1;
        }
        return pid;
    }

    if (command.ownProcessGroup) setpgid(0, 0);
    if (!command.directory.empty() && chdir(command.directory.c_str()) != 0) _exit(126);
    for (std::string& entry : environment) putenv(entry.data());
    int standardInput = command.pipeInput ? input[0] : open("/dev/null", O_RDONLY);
    if (standardInput >= 0) dup2(standardInput, 0);
    if (!command.logPath.empty()) {
        int flags = O_WRONLY | O_CREAT | (command.appendToLog ? O_APPEND : O_TRUNC);
        int log = open(command.logPath.c_str(), flags, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
    }
    // Coming after the log's redirection, this takes over standard output only; standard error
    // stays in the log.
    if (command.pipeOutput) dup2(output[1], 1);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips exit handlers and leaves the stdio buffers
    // inherited from the test unflushed.
    _exit(127);
}

bool WaitForChildExit(pid_t pid, double timeoutSeconds, int* code) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // A waitpid error, such as a child already reaped, also counts as ended and gives code -1
        // instead of polling until the deadline.
        if (done == pid || done < 0) {
            *code = done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        // Checked after waitpid, so even a zero timeout looks at the child once.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

int WaitChild(pid_t pid, double timeoutSeconds) {
    int code = -1;
    if (WaitForChildExit(pid, timeoutSeconds, &code)) return code;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

bool ChildRunning(pid_t pid) {
    siginfo_t info;
    // With WNOHANG, waitid also succeeds when nothing has ended; si_pid staying 0 is what tells a
    // running child from an ended one.
    memset(&info, 0, sizeof info);
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}

void EndChild(pid_t pid, double graceSeconds) {
    // kill with 0 or -1 would signal the test's own group or every process it may reach.
    if (pid <= 0) return;
    if (graceSeconds > 0) {
        kill(pid, SIGTERM);
        int code = 0;
        if (WaitForChildExit(pid, graceSeconds, &code)) return;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
