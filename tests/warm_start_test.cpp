// Warm starts: a solve from an earlier C's end point reaches the optimum of
// a cold solve, the end points sit where the layout says (checked against
// w = sum_i alpha_i y_i x_i), and without a start nothing changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "primal_objectives.h"

namespace {

const int all_types[] = {L2R_LR,   L2R_L2LOSS_SVC_DUAL, L2R_L2LOSS_SVC, L2R_L1LOSS_SVC_DUAL,
                         MCSVM_CS, L1R_L2LOSS_SVC,      L1R_LR};

struct point_and_model {
	std::vector<double> point;
	model_ptr m;
};

point_and_model train_keeping_end(const problem &prob, const parameter &param,
                                  const std::vector<double> *start, int nr_thread = 0)
{
	point_and_model r{std::vector<double>(training_point_size(&prob, &param)), nullptr};
	const print_capture quiet;
	r.m.reset(train_from(&prob, &param, 1, nr_thread, start ? start->data() : nullptr,
	                     r.point.data()));
	return r;
}

// The objective the solver of type minimizes, for a two-class model.
double objective_of(int type, const problem &prob, double C, const model &m)
{
	if (type == MCSVM_CS)
		return primal_objective(m, prob, std::vector<double>(2, C));
	return primal_objective(type, prob, C, m);
}

TEST(WarmStart, FromTheEndAtHalfTheCostReachesTheColdOptimum)
{
	const owned_problem p = owned_problem::random(200, 12, {1, -1}, 3, 0.4, 1);
	for (const int type : all_types) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const double eps = type == L2R_L2LOSS_SVC_DUAL || type == L2R_L1LOSS_SVC_DUAL ||
		                                   type == MCSVM_CS
		                           ? 1e-4
		                           : 1e-5;
		const parameter half = make_param(type, 0.5, eps);
		const parameter full = make_param(type, 1, eps);
		const point_and_model before = train_keeping_end(p.prob, half, nullptr);
		const point_and_model warm = train_keeping_end(p.prob, full, &before.point);
		const point_and_model cold = train_keeping_end(p.prob, full, nullptr);
		const double f_cold = objective_of(type, p.prob, 1, *cold.m);
		EXPECT_NEAR(objective_of(type, p.prob, 1, *warm.m), f_cold, 1e-4 * f_cold);
		// The start was not the answer: the solver moved from it.
		EXPECT_GT(std::fabs(objective_of(type, p.prob, 1, *before.m) - f_cold),
		          1e-3 * f_cold);
	}
}

// w_k = sum_i alpha_i^k y_i^k x_i, with the duals read from the end point
// as the layout places them: column k's dual of instance i at [k * l + i]
// (y_i^k = +1 for class k, the first class of two), Crammer-Singer's
// alpha_i^k at [i * nr_class + k] (y taken as 1).
std::vector<double> weights_from_duals(int type, const problem &prob, const model &m,
                                       const std::vector<double> &alpha)
{
	const int K = weight_columns(&m);
	std::vector<double> w((size_t)prob.n * K, 0.0);
	for (int k = 0; k < K; k++)
		for (int i = 0; i < prob.l; i++) {
			const double a = type == MCSVM_CS
			                         ? alpha[(size_t)i * K + k]
			                         : alpha[(size_t)k * prob.l + i] *
			                                   (prob.y[i] == m.label[k] ? 1 : -1);
			for (const feature_node *x = prob.x[i]; x->index != -1; x++)
				w[(size_t)(x->index - 1) * K + k] += a * x->value;
		}
	return w;
}

TEST(WarmStart, DualEndPointsAreByInstanceInTheCallersOrder)
{
	// Labels interleaved, so that the class order differs from the
	// caller's.
	for (const std::vector<int> &classes : {std::vector<int>{4, 2}, std::vector<int>{5, 1, 3}})
		for (const int type : {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL, MCSVM_CS}) {
			SCOPED_TRACE("solver " + std::to_string(type) + ", classes " +
			             std::to_string(classes.size()));
			const owned_problem p = owned_problem::random(60, 6, classes, 5, 0.5, 1);
			const point_and_model r =
				train_keeping_end(p.prob, make_param(type, 0.7), nullptr);
			const std::vector<double> w =
				weights_from_duals(type, p.prob, *r.m, r.point);
			for (size_t j = 0; j < w.size(); j++)
				EXPECT_NEAR(r.m->w[j], w[j], 1e-12) << "weight " << j;
		}
}

// The work a training run reports: the trust-region iterations, or the
// passes of the coordinate descents, over all its sub-problems.
int reported_work(const std::string &text)
{
	int work = 0;
	for (size_t at = text.find("iter "); at != std::string::npos;
	     at = text.find("iter ", at + 1))
		work++;
	for (size_t at = text.find("#iter = "); at != std::string::npos;
	     at = text.find("#iter = ", at + 1))
		work += std::atoi(text.c_str() + at + 8);
	return work;
}

int work_from(const problem &prob, const parameter &param, const std::vector<double> &start)
{
	const print_capture text;
	const model_ptr m(train_from(&prob, &param, 1, 0, start.data(), nullptr));
	return reported_work(print_capture::text());
}

// A start at its own end, at the same C, is already where the run stops:
// the trust-region method takes no step, each coordinate descent at most a
// pass, a restart after shrinking and a pass over all.  The same values
// put at the wrong instances and classes (the point reversed) take more.
TEST(WarmStart, StartAtItsOwnEndStopsAtOnce)
{
	const owned_problem p = owned_problem::random(150, 8, {5, 1, 3}, 9, 0.5, 1);
	for (const int type : all_types) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const parameter param = make_param(type, 2, 0.01);
		const point_and_model cold = train_keeping_end(p.prob, param, nullptr);
		const int sub_problems = type == MCSVM_CS ? 1 : 3;
		const bool primal = type == L2R_LR || type == L2R_L2LOSS_SVC;
		const int own = work_from(p.prob, param, cold.point);
		EXPECT_LE(own, primal ? 0 : 3 * sub_problems);
		const std::vector<double> reversed(cold.point.rbegin(), cold.point.rend());
		EXPECT_GT(work_from(p.prob, param, reversed), own);
	}
}

TEST(WarmStart, WithoutAStartTrainsAsTheSeededAndParallelEntries)
{
	const owned_problem p = owned_problem::random(120, 10, {3, 1, 2, 7}, 2, 0.4, 1);
	for (const int type : all_types) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const parameter param = make_param(type, 0.8, 0.01);
		const print_capture quiet;
		const model_ptr seeded(train_seeded(&p.prob, &param, 1));
		const model_ptr parallel(train_parallel(&p.prob, &param, 1, 3));
		const size_t count = (size_t)p.prob.n * weight_columns(seeded.get());
		const std::vector<double> w_seeded(seeded->w, seeded->w + count);
		const std::vector<double> w_parallel(parallel->w, parallel->w + count);
		// Keeping the end point changes nothing either.
		const point_and_model serial_from = train_keeping_end(p.prob, param, nullptr, 0);
		const point_and_model parallel_from = train_keeping_end(p.prob, param, nullptr, 3);
		EXPECT_EQ(std::vector<double>(serial_from.m->w, serial_from.m->w + count),
		          w_seeded);
		EXPECT_EQ(std::vector<double>(parallel_from.m->w, parallel_from.m->w + count),
		          w_parallel);
	}
}

TEST(WarmStart, PrimalEndPointIsTheModelsWeights)
{
	const owned_problem p = owned_problem::random(80, 7, {5, 1, 3}, 6, 0.5, 1);
	for (const int type : {L2R_LR, L2R_L2LOSS_SVC, L1R_L2LOSS_SVC, L1R_LR}) {
		const point_and_model r = train_keeping_end(p.prob, make_param(type), nullptr);
		EXPECT_EQ(r.point, std::vector<double>(r.m->w, r.m->w + r.point.size()))
			<< "solver " << type;
	}
}

} // namespace
