// Training on one process's part of the instances, with the sums over the
// processes handed to a hook: with one process and a hook that keeps its
// values, the model is the serial engine's in the class order the group
// gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fixtures.h"
#include "training/train_across.h"

namespace {

// Trains data as the one process of a group with the given class order,
// whose hook keeps the values it sums; each column against the serial
// engine's column of the same label.  The instances are summed in class
// order, so only the serial engine's class order gives the same bits.
void expect_serial_columns(const owned_problem &data, const parameter &param,
                           const std::vector<int> &labels, bool same_bits)
{
	const trained serial(data.prob, param);
	int sums = 0;
	const process_group group{
		labels, [&](double *, const double *, int, size_t) { sums++; }, {}};
	const print_capture capture;
	const model_ptr m(train_across(&data.prob, &param, group));
	ASSERT_TRUE(m);
	EXPECT_GT(sums, 0);
	ASSERT_EQ(std::vector<int>(m->label, m->label + m->nr_class), labels);
	const int K = m->nr_class;
	for (int k = 0; k < K; k++) {
		const int *const in_serial =
			std::find(serial.m->label, serial.m->label + K, labels[k]);
		const std::vector<double> expected =
			serial.column((int)(in_serial - serial.m->label));
		for (size_t j = 0; j < expected.size(); j++) {
			const double w = m->w[j * (size_t)K + (size_t)k];
			if (same_bits)
				EXPECT_EQ(w, expected[j]) << "class " << labels[k];
			else
				EXPECT_NEAR(w, expected[j], 1e-10 * std::fabs(expected[j]) + 1e-14)
					<< "class " << labels[k];
		}
	}
}

TEST(TrainAcross, OneProcessGivesTheSerialColumnsInTheGroupsClassOrder)
{
	const owned_problem data = owned_problem::random(120, 9, {4, 8, 2}, 11, 0.4, 1);
	for (const int type : {L2R_LR, L2R_L2LOSS_SVC}) {
		SCOPED_TRACE(type);
		const parameter param = make_param(type, 0.7, 0.001);
		const trained serial(data.prob, param);
		const std::vector<int> first_seen(serial.m->label, serial.m->label + 3);
		expect_serial_columns(data, param, first_seen, true);
		expect_serial_columns(data, param, {first_seen[2], first_seen[0], first_seen[1]},
		                      false);
	}
}

TEST(TrainAcross, RefusesTheOtherTypesBeforeAnySum)
{
	const owned_problem data = owned_problem::random(30, 4, {1, 2}, 3);
	int sums = 0;
	const process_group group{
		{1, 2}, [&](double *, const double *, int, size_t) { sums++; }, {}};
	for (const int type :
	     {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL, MCSVM_CS, L1R_L2LOSS_SVC, L1R_LR}) {
		const parameter param = make_param(type);
		EXPECT_EQ(train_across(&data.prob, &param, group), nullptr) << type;
	}
	EXPECT_EQ(sums, 0);
}

TEST(TrainAcross, APartWithALabelOutsideTheGroupIsRefused)
{
	const owned_problem data = owned_problem::random(30, 4, {1, 2, 3}, 5);
	const process_group group{{1, 2}, [](double *, const double *, int, size_t) {}, {}};
	const parameter param = make_param(L2R_LR);
	EXPECT_THROW(train_across(&data.prob, &param, group), std::invalid_argument);
}

} // namespace
