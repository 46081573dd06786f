// The user's Ctrl-C as the host keeps it, asked in one place for Octave
// and MATLAB.  An entry's stop_flag asks it on the host's thread only.
#ifndef HOST_INTERRUPT_H
#define HOST_INTERRUPT_H

#include "engine/stop_flag.h"

// Whether the user asked the host to interrupt the running statement.
bool host_interrupt_pending();

// The request to stop of one call of an entry, asking the host.
class host_stop : public stop_flag {
public:
	host_stop() : stop_flag(&host_interrupt_pending) {}
};

// Ends a call that stopped, after it released everything and assigned
// no output, as the host ends an interrupted statement: Octave's
// interruption is thrown; MATLAB's stays pending and acts once the entry
// returns.
void end_interrupted_call();

#endif
