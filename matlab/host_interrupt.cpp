#include "host_interrupt.h"

#ifdef MATLAB_MEX_FILE

// From MATLAB's libut, which the MEX library links.
extern "C" bool utIsInterruptPending(void);

bool host_interrupt_pending() { return utIsInterruptPending(); }

void end_interrupted_call() {}

#else

#include "quit.h"

// Octave's signal thread counts a Ctrl-C here while a module runs.
bool host_interrupt_pending() { return octave_interrupt_state > 0; }

void end_interrupted_call()
{
	octave_quit(); // handles the pending signal, and throws
	throw octave::interrupt_exception();
}

#endif
