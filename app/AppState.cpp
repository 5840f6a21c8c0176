/*
 * Defines the single process-wide state and resets it by assigning a freshly constructed value.
 */
#include "app/AppState.h"

ProcessState Process;

void ResetProcessState() {
  Process = ProcessState{};
}
