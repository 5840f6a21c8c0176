#include "cli/StopSignal.h"

#include <signal.h>

namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void On_Stop_Signal(int signal) {
  stopSignal.store(signal);
}

}  // namespace

std::atomic<int>& Stop_Signal() {
  return stopSignal;
}

void Install_Stop_Handlers() {
  // An interrupted command ends the work in flight, writes none of it and starts no other, so no
  // temporary stays behind and every output under its name is whole. The handler is reset by its
  // first signal: a second one ends the program at once.
  struct sigaction stop {};
  stop.sa_handler = On_Stop_Signal;
  stop.sa_flags = SA_RESETHAND;
  sigemptyset(&stop.sa_mask);
  sigset_t ours;
  sigemptyset(&ours);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the caller ignores (nohup's SIGHUP, a background job's SIGINT) stays ignored.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &stop, nullptr);
    sigaddset(&ours, signal);
  }
  // One that came while the program started, held back by a mask it inherited, is a stop now.
  sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}
