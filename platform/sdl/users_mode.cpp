// platform/sdl/users_mode.cpp -- the user's own display mode: noted before the program's is set, put back after it, and at an end by a signal, through the watcher or by the program itself
#include "platform/sdl/sdl_state.h"

#include "platform/sdl/screen_modes.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace {

// The helper beside the program that puts the user's mode back when the
// program cannot (killed, crashed), and how long an ending program waits for it.
const char watcherName[] = "velkarin-mode-watcher";
const int restoreWaitMilliseconds = 3000;

// What the program says, once, when it finds the watcher missing.
const char watcherMissingText[] =
    "velkarin: velkarin-mode-watcher is missing (not beside the program, or ended); the program puts the "
    "display mode back itself, but not when it is killed (SIGKILL).\n";

// Signals whose default action ends the process and that nothing else in
// the program handles: before such an end the user's mode is put back; the
// real-time signals, from SIGRTMIN to SIGRTMAX, end it too. SIGINT and SIGTERM
// are not among them: they close the program's window and it ends by its own path.
const int endingSignals[] = {SIGHUP,  SIGQUIT, SIGILL,    SIGTRAP,   SIGABRT, SIGBUS, SIGFPE,
                             SIGSEGV, SIGPIPE, SIGALRM,   SIGUSR1,   SIGUSR2, SIGSYS, SIGPROF,
                             SIGPOLL, SIGPWR,  SIGSTKFLT, SIGVTALRM, SIGXCPU, SIGXFSZ};
// Room for the handler to run on when the program ends by overflowing its stack.
const size_t signalStackBytes = 64 * 1024;

// The user's own mode, to which the display returns whatever a fullscreen
// program (this one, or another) set before it; known from the first switch on.
struct UsersModeState {
    Display* display;  // our own connection for RandR, opened at the first switch
    ScreenMode user;
    bool keeping;  // a mode of ours is, or is about to be, in force
    bool handlersInstalled;
};

UsersModeState usersMode;
// What a signal handler reads, on whichever thread it runs: the watcher's
// socket (-1 without a watcher), whether a mode of ours is to be put back at
// the end, and whether the missing watcher has been reported.
std::atomic<int> watcherSocket{-1};
std::atomic<bool> modeToPutBack{false};
std::atomic<bool> watcherMissingSaid{false};

// Without a watcher the program puts the user's mode back itself at a signal
// it can catch. A handler may not make X requests (Xlib allocates and locks),
// so a thread of the program's, with signals blocked and an X connection of its
// own, makes them when the handler asks through a pipe, and answers when done.
struct Restorer {
    bool tried;  // once per run, at the first switch
    Display* display;
    int requests[2];
    int answers[2];
    bool started;
};

Restorer restorer = {false, nullptr, {-1, -1}, {-1, -1}, false};
const char restoreRequest = 'r';

// Async-signal-safe: one write, once per run.
void SayWatcherMissing() {
    if (watcherMissingSaid.exchange(true)) return;
    ssize_t written = write(STDERR_FILENO, watcherMissingText, sizeof watcherMissingText - 1);
    (void)written;
}

void TellWatcher(const std::string& line) {
    if (watcherSocket < 0) return;
    std::string message = line + "\n";
    // A watcher that has ended (killed) hangs up its end.
    if (send(watcherSocket, message.data(), message.size(), MSG_NOSIGNAL) < 0 && errno == EPIPE) SayWatcherMissing();
}

// The user's mode shown on display, and the record of it taken away where it is ours.
void ShowUsersMode(Display* display) {
    ShowScreenMode(display, usersMode.user);
    ScreenMode kept;
    int keptWidth = 0, keptHeight = 0;
    if (ReadKeptUsersMode(display, &kept, &keptWidth, &keptHeight) && kept.mode == usersMode.user.mode &&
        kept.crtc == usersMode.user.crtc)
        ForgetUsersMode(display);
    XSync(display, False);
}

void* RestoreWhenAsked(void*) {
    for (;;) {
        char request;
        ssize_t got = read(restorer.requests[0], &request, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return nullptr;
        // The handler asks only once the mode to put back has been noted.
        std::atomic_thread_fence(std::memory_order_acquire);
        ShowUsersMode(restorer.display);
        while (write(restorer.answers[1], &request, 1) < 0 && errno == EINTR) {}
    }
}

// Without its own connection, pipes or thread the program has only the watcher.
void StartRestorer() {
    if (restorer.tried) return;
    restorer.tried = true;
    restorer.display = XOpenDisplay(DisplayString(usersMode.display));
    if (restorer.display == nullptr || pipe2(restorer.requests, O_CLOEXEC) != 0 ||
        pipe2(restorer.answers, O_CLOEXEC) != 0)
        return;
    // Its signals blocked: a handler never runs on the thread it waits for.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    restorer.started = pthread_create(&thread, nullptr, RestoreWhenAsked, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (restorer.started) pthread_detach(thread);
}

// Async-signal-safe: true once the watcher has put the mode back, or is still
// at it when the wait ends; false when there is none or it has ended.
bool WatcherPutsItBack() {
    int socket = watcherSocket;
    if (socket < 0) return false;
    static const char request[] = "restore\n";
    if (send(socket, request, sizeof request - 1, MSG_NOSIGNAL) <= 0) return false;
    pollfd answer = {socket, POLLIN, 0};
    if (poll(&answer, 1, restoreWaitMilliseconds) <= 0) return true;
    char restored;
    return recv(socket, &restored, 1, 0) == 1;
}

// Async-signal-safe: has the restorer thread put the mode back, waiting a bounded while.
void RestorerPutsItBack() {
    if (!restorer.started) return;
    if (write(restorer.requests[1], &restoreRequest, 1) != 1) return;
    pollfd answer = {restorer.answers[0], POLLIN, 0};
    if (poll(&answer, 1, restoreWaitMilliseconds) <= 0) return;
    char restored;
    ssize_t got = read(restorer.answers[0], &restored, 1);
    (void)got;
}

// The watcher is the program's own helper beside it; with no helper there the
// program runs on without one.
void StartWatcher() {
    char programPath[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", programPath, sizeof programPath - 1);
    if (length <= 0) return;
    programPath[length] = '\0';
    std::string path = programPath;
    path = path.substr(0, path.rfind('/') + 1) + watcherName;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return;
    // Its own session, so that a signal to the program's terminal or group
    // does not end it too; its standard input is its end of the socket.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string displayName = DisplayString(usersMode.display);
    char* arguments[] = {path.data(), displayName.data(), nullptr};
    pid_t watcher = 0;
    bool started = posix_spawn(&watcher, path.c_str(), &actions, &attributes, arguments, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(sockets[1]);
    if (started) {
        watcherSocket = sockets[0];
    } else {
        close(sockets[0]);
        SayWatcherMissing();
    }
}

void OnEndingSignal(int number) {
    int savedErrno = errno;
    PutUsersModeBackBeforeTheEnd();
    // Then the end the signal would have given.
    signal(number, SIG_DFL);
    raise(number);
    errno = savedErrno;
}

// Only where the signal would end the process: a handler of someone else's
// (or an ignored signal) is left alone, and the watcher covers that end.
void InstallEndingHandlers() {
    if (usersMode.handlersInstalled) return;
    usersMode.handlersInstalled = true;
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        static char signalStack[signalStackBytes];
        stack_t ours = {};
        ours.ss_sp = signalStack;
        ours.ss_size = sizeof signalStack;
        sigaltstack(&ours, nullptr);
    }
    for (int number : endingSignals) TakeSignalIfUnclaimed(number, OnEndingSignal, SA_ONSTACK);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) TakeSignalIfUnclaimed(number, OnEndingSignal, SA_ONSTACK);
}

}  // namespace

// Before the mode of width x height is set: the mode shown now is the user's,
// unless a fullscreen program's mode is in force, whose user's mode that
// program keeps on the root window. Only X has modes to keep.
void NoteUsersMode(int width, int height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    if (usersMode.display == nullptr) usersMode.display = XOpenDisplay(nullptr);
    if (usersMode.display == nullptr) return;
    ScreenMode now;
    if (!ReadScreenMode(usersMode.display, &now)) return;
    ScreenMode kept;
    int keptWidth = 0, keptHeight = 0;
    // The record is another program's only while what it says matches what
    // is read here: the mode it set is shown now, on the output and CRTC it names.
    bool programsMode = ReadKeptUsersMode(usersMode.display, &kept, &keptWidth, &keptHeight) &&
                        now.width == keptWidth && now.height == keptHeight && now.output == kept.output &&
                        now.crtc == kept.crtc;
    usersMode.user = programsMode ? kept : now;
    KeepUsersMode(usersMode.display, usersMode.user, width, height);
    usersMode.keeping = true;

    if (watcherSocket < 0) StartWatcher();
    StartRestorer();
    const ScreenMode& user = usersMode.user;
    TellWatcher("keep " + std::to_string(user.output) + " " + std::to_string(user.crtc) + " " +
                std::to_string(user.mode) + " " + std::to_string(user.width) + " " + std::to_string(user.height) + " " +
                std::to_string(user.widthMm) + " " + std::to_string(user.heightMm));
    modeToPutBack.store(true, std::memory_order_release);
    InstallEndingHandlers();
}

// After SDL has put back the mode it took for the desktop's at its start:
// the user's own, where that differs (another program's mode was in force
// then, or the user has changed it since).
void PutUsersModeBack() {
    if (!usersMode.keeping) return;
    usersMode.keeping = false;
    ShowUsersMode(usersMode.display);
    modeToPutBack = false;
    TellWatcher("done");
}

void PutUsersModeBackBeforeTheEnd() {
    if (!modeToPutBack.exchange(false)) return;
    if (WatcherPutsItBack()) return;
    SayWatcherMissing();
    RestorerPutsItBack();
}
