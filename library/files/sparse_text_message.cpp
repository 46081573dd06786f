/*
 * Trims the file name first and the joined text last, so text and terminating null fit the buffer.
 */
#include "files/sparse_text_message.h"

#include <cstring>

void compose_message(char *message, size_t size, const std::string &before, const char *file_name,
                     const std::string &after)
{
	// With size 0, size - 1 would wrap round.
	if (size == 0)
		return;
	const std::string cut_mark = "...";
	std::string name = file_name;
	const size_t room = size - 1; // for the terminating null
	const size_t fixed = before.size() + after.size();
	if (fixed + name.size() > room) {
		// With room 15, 5 fixed bytes and a 14-byte name, 7 stay, always fewer than name.size().
		const size_t kept =
			room > fixed + cut_mark.size() ? room - fixed - cut_mark.size() : 0;
		name = cut_mark + name.substr(name.size() - kept);
	}
	const std::string whole = (before + name + after).substr(0, room);
	memcpy(message, whole.c_str(), whole.size() + 1);
}
