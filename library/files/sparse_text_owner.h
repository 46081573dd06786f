// An owner of the instances that the sparse text reader answers with, for
// C++ callers: the arrays are released when the owner goes.
#ifndef SPARSE_TEXT_OWNER_H
#define SPARSE_TEXT_OWNER_H

#include <utility>

#include "files/sparse_text.h"

class sparse_text_owner {
public:
	// No instances yet: get() is for the reader to fill.
	sparse_text_owner() = default;
	// Takes over the arrays of text.
	explicit sparse_text_owner(const sparse_text &text) : text_(text) {}
	~sparse_text_owner() { free_sparse_text_content(&text_); }
	sparse_text_owner(const sparse_text_owner &) = delete;
	sparse_text_owner &operator=(const sparse_text_owner &) = delete;
	sparse_text_owner(sparse_text_owner &&other) noexcept : text_(other.release()) {}
	sparse_text_owner &operator=(sparse_text_owner &&other) noexcept
	{
		std::swap(text_, other.text_);
		return *this;
	}

	// The record, for the reader to fill while the owner holds nothing.
	sparse_text *get() { return &text_; }
	const sparse_text &text() const { return text_; }
	// Hands the arrays over to the caller, leaving no instances.
	sparse_text release() { return std::exchange(text_, sparse_text{}); }

private:
	sparse_text text_{};
};

#endif
