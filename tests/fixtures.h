// Small helpers shared by the tests: problems built from dense rows or at
// random, parameters, and capture of the library's progress text.
#ifndef TESTS_FIXTURES_H
#define TESTS_FIXTURES_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "linear.h"
#include "model_ptr.h"
#include "model_shape.h"

// A problem owning its rows.  Zeros of the dense rows are left out; with
// bias >= 0 every row ends with the bias node (index n_features + 1).
struct owned_problem {
	std::vector<std::vector<feature_node>> rows;
	std::vector<feature_node *> x;
	std::vector<int> y;
	problem prob{};

	owned_problem(const std::vector<std::vector<double>> &dense, const std::vector<int> &labels,
	              double bias = -1)
		: rows(dense.size()), x(dense.size()), y(labels)
	{
		int n_features = 0;
		for (const auto &r : dense)
			n_features = std::max(n_features, (int)r.size());
		for (size_t i = 0; i < dense.size(); i++) {
			for (size_t j = 0; j < dense[i].size(); j++)
				if (dense[i][j] != 0)
					rows[i].push_back({(int)j + 1, dense[i][j]});
			if (bias >= 0)
				rows[i].push_back({n_features + 1, bias});
			rows[i].push_back({-1, 0});
		}
		finish(n_features, bias);
	}

	// A sparse problem with about density * n_features non-zeros per row
	// and labels drawn from the given classes; labels are made learnable by
	// shifting feature (label index + 1) of each row.
	static owned_problem random(int l, int n_features, const std::vector<int> &classes,
	                            uint32_t seed, double density = 0.3, double bias = -1)
	{
		std::mt19937 gen(seed);
		std::uniform_real_distribution<double> unit(0, 1);
		std::vector<std::vector<double>> dense(l, std::vector<double>(n_features, 0));
		std::vector<int> labels(l);
		for (int i = 0; i < l; i++) {
			const size_t c = gen() % classes.size();
			labels[i] = classes[c];
			for (int j = 0; j < n_features; j++)
				if (unit(gen) < density)
					dense[i][j] = unit(gen) * 2 - 1;
			dense[i][c % n_features] += 1.5;
		}
		return owned_problem(dense, labels, bias);
	}

	// A two-class problem (+1/-1) of per_row non-zeros a row among many
	// features, without the dense rows of random: each row's features drawn
	// at random, the label's side shifted on features 1 and 2.
	static owned_problem sparse_random(int l, int n_features, int per_row, uint32_t seed)
	{
		std::mt19937 gen(seed);
		std::uniform_real_distribution<double> unit(0, 1);
		std::uniform_int_distribution<int> feature(3, n_features);
		owned_problem p({}, {});
		p.rows.resize(l);
		p.x.resize(l);
		for (int i = 0; i < l; i++) {
			const int label = gen() % 2 ? +1 : -1;
			p.y.push_back(label);
			std::vector<int> index{label == 1 ? 1 : 2};
			while ((int)index.size() < per_row)
				index.push_back(feature(gen));
			std::sort(index.begin(), index.end());
			index.erase(std::unique(index.begin(), index.end()), index.end());
			for (const int j : index)
				p.rows[i].push_back({j, j <= 2 ? 1.5 : unit(gen) * 2 - 1});
			p.rows[i].push_back({-1, 0});
		}
		p.finish(n_features, -1);
		return p;
	}

	owned_problem(const owned_problem &o) : rows(o.rows), x(o.x.size()), y(o.y)
	{
		finish(o.prob.bias >= 0 ? o.prob.n - 1 : o.prob.n, o.prob.bias);
	}
	owned_problem &operator=(const owned_problem &) = delete;

private:
	void finish(int n_features, double bias)
	{
		for (size_t i = 0; i < rows.size(); i++)
			x[i] = rows[i].data();
		prob.l = (int)rows.size();
		prob.n = bias >= 0 ? n_features + 1 : n_features;
		prob.y = y.data();
		prob.x = x.data();
		prob.bias = bias;
	}
};

inline parameter make_param(int solver_type, double C = 1, double eps = 0.1)
{
	parameter p{};
	p.solver_type = solver_type;
	p.C = C;
	p.eps = eps;
	return p;
}

// Collects everything the library prints while it lives.
struct print_capture {
	print_capture()
	{
		text().clear();
		set_print_string_function(&append);
	}
	~print_capture() { set_print_string_function(nullptr); }
	print_capture(const print_capture &) = delete;
	print_capture &operator=(const print_capture &) = delete;

	static std::string &text()
	{
		static std::string t;
		return t;
	}
	static void append(const char *s) { text() += s; }
};

// A model trained with rand seeded first, as the training entry seeds it
// with 1, and the progress text of the training.
struct trained {
	model_ptr m;
	std::string text;

	trained(const problem &prob, const parameter &param, unsigned seed = 1)
	{
		srand(seed);
		const print_capture capture;
		m.reset(train(&prob, &param));
		text = print_capture::text();
	}

	std::vector<int> labels() const { return {m->label, m->label + m->nr_class}; }
	std::vector<double> weights() const
	{
		return {m->w, m->w + (size_t)weight_rows(m.get()) * weight_columns(m.get())};
	}
	// Weight column k, one entry per weight row.
	std::vector<double> column(int k) const
	{
		const int R = weight_rows(m.get()), K = weight_columns(m.get());
		std::vector<double> w(R);
		for (int j = 0; j < R; j++)
			w[j] = m->w[(size_t)j * K + k];
		return w;
	}
};

// Dot product of a row with the first weight column of a model laid out
// with K columns.
inline double row_dot(const std::vector<double> &w, const feature_node *x, int K = 1, int k = 0)
{
	double s = 0;
	for (; x->index != -1; x++)
		s += w[(size_t)(x->index - 1) * K + k] * x->value;
	return s;
}

#endif
