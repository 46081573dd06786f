// The fake host's side of an interruption: the user never presses Ctrl-C
// here, so the flag stays clear and nothing is thrown by octave_quit.
#ifndef FAKE_HOST_QUIT_H
#define FAKE_HOST_QUIT_H

#include <csignal>
#include <exception>

inline volatile sig_atomic_t octave_interrupt_state = 0;

inline void octave_quit() {}

namespace octave {
class interrupt_exception : public std::exception {};
} // namespace octave

#endif
