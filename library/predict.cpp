// Prediction: decision values, labels and probability estimates of one
// sparse row.
#include <cmath>
#include <vector>

#include "model_shape.h"

// Accumulates the decision values straight into dec_values, so the caller must supply room for K
// numbers, and x must end with index -1.
int predict_values(const model *model_, const feature_node *x, double *dec_values)
{
	const int R = weight_rows(model_);
	const int K = weight_columns(model_);
	const double *w = model_->w;

	for (int k = 0; k < K; k++)
		dec_values[k] = 0;
	for (; x->index != -1; x++) {
		if (x->index > R) // features the training data never had
			continue;
		// Indices are 1-based and each feature's K weights lie together: with K = 3, index 2
		// starts at w[3].
		const double *w_row = w + (size_t)(x->index - 1) * (size_t)K;
		for (int k = 0; k < K; k++)
			dec_values[k] += w_row[k] * x->value;
	}

	// A model trained on no instance has no class to predict.
	if (model_->nr_class == 0)
		return 0;
	// A decision value of exactly 0 goes to label[1].
	if (model_->nr_class == 2)
		return dec_values[0] > 0 ? model_->label[0] : model_->label[1];
	// The strict comparison keeps the earliest class on a tie.
	int best = 0;
	for (int k = 1; k < model_->nr_class; k++)
		if (dec_values[k] > dec_values[best])
			best = k;
	return model_->label[best];
}

int predict(const model *model_, const feature_node *x)
{
	std::vector<double> dec_values((size_t)model_->nr_class);
	return predict_values(model_, x, dec_values.data());
}

int predict_probability(const model *model_, const feature_node *x, double *prob_estimates)
{
	if (!check_probability_model(model_))
		return 0;

	// prob_estimates first receives the raw decision values, which the loop below turns into
	// probabilities in place; the label is settled before that.
	const int label = predict_values(model_, x, prob_estimates);
	const int nr_class = model_->nr_class;
	const int m = nr_class == 2 ? 1 : nr_class;
	for (int k = 0; k < m; k++)
		prob_estimates[k] = 1 / (1 + exp(-prob_estimates[k]));

	if (nr_class == 2) {
		prob_estimates[1] = 1 - prob_estimates[0];
	} else {
		// The separate sigmoids need not add up to 1, so they are rescaled: three values of 0.5
		// become 1/3 each.
		double sum = 0;
		for (int k = 0; k < nr_class; k++)
			sum += prob_estimates[k];
		for (int k = 0; k < nr_class; k++)
			prob_estimates[k] /= sum;
	}
	return label;
}
