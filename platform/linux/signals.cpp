// SIGINT and SIGTERM for the layer, in place of SDL's own handlers. A signal is
// noted here and taken by the message pump, which turns it into a close request for
// every open window (window.cpp); a message box that is up closes at once, and every
// later box only writes its line on standard error. A signal that the pump has not
// taken within kSignalGraceMs (the game is still busy reading its world, say) ends
// the process with status 0 there and then: the game writes nothing and keeps no
// state, so nothing is lost, and a slow start-up never keeps a signal waiting.
// Depends on POSIX sigaction and setitimer (SIGALRM is the layer's alone).
// Limits: a signal that was ignored when the layer started (SIGINT of a background
// job) stays ignored, as SDL left it.
#include <signal.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/linux/layer.h"

namespace {

// Set by the handlers: a signal not yet taken by the pump, and any signal so far.
volatile sig_atomic_t pending = 0;
volatile sig_atomic_t signalled = 0;
bool installed = false;

void onEndSignal(int) {
    pending = 1;
    signalled = 1;
    struct itimerval grace = {};
    grace.it_value.tv_sec = kSignalGraceMs / 1000;
    grace.it_value.tv_usec = (kSignalGraceMs % 1000) * 1000;
    setitimer(ITIMER_REAL, &grace, nullptr);
}

void onGraceOver(int) {
    if (pending) _exit(0);
}

// Installs handler for sig unless the signal is ignored; SA_RESTART keeps the reads
// of a loading world going.
void install(int sig, void (*handler)(int), bool keepIgnored) {
    struct sigaction current = {};
    sigaction(sig, nullptr, &current);
    if (keepIgnored && current.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

}  // namespace

void platformInstallSignalHandlers() {
    if (installed) return;
    installed = true;
    install(SIGALRM, onGraceOver, false);
    install(SIGTERM, onEndSignal, true);
    install(SIGINT, onEndSignal, true);
}

bool platformTakeSignal() {
    if (!pending) return false;
    pending = 0;
    return true;
}

bool platformSignalPending() { return pending != 0; }

bool platformSignalled() { return signalled != 0; }
