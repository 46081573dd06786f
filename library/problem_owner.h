// A problem record over label and row vectors of its own, for C++
// callers: the record is built once the vectors are, and stays valid as
// long as the owner, which may be moved (a moved vector keeps its buffer,
// which the record points into).  The nodes of the rows are the caller's.
#ifndef PROBLEM_OWNER_H
#define PROBLEM_OWNER_H

#include <utility>
#include <vector>

#include "linear.h"

class problem_owner {
public:
	// No instances.
	problem_owner() = default;
	// The problem of labels y and rows x, of n feature columns (the bias
	// column included) and the given bias.
	problem_owner(std::vector<int> y, std::vector<feature_node *> x, int n, double bias)
		: y_(std::move(y)),
		  x_(std::move(x)), prob_{(int)y_.size(), n, y_.data(), x_.data(), bias}
	{}
	// Labels y of its own over the rows of rows, which outlive it.
	problem_owner(std::vector<int> y, const problem &rows)
		: y_(std::move(y)), prob_{rows.l, rows.n, y_.data(), rows.x, rows.bias}
	{}
	problem_owner(const problem_owner &) = delete;
	problem_owner &operator=(const problem_owner &) = delete;
	problem_owner(problem_owner &&other) noexcept
		: y_(std::move(other.y_)), x_(std::move(other.x_)),
		  prob_(std::exchange(other.prob_, problem{}))
	{}
	problem_owner &operator=(problem_owner &&other) noexcept
	{
		y_ = std::move(other.y_);
		x_ = std::move(other.x_);
		prob_ = std::exchange(other.prob_, problem{});
		return *this;
	}

	const problem &prob() const { return prob_; }

private:
	std::vector<int> y_;
	std::vector<feature_node *> x_;
	problem prob_{};
};

#endif
