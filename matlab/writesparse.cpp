// The data-file writer: writesparse(filename, labels, instances, 'col',
// '-n threads') writes a column of integer labels and a sparse matrix with
// one instance per row, or per column with 'col', as a file in the sparse
// text format, on one thread or on several.
// It never raises a MATLAB error: a failure prints one message, writes no
// file (unless the output itself fails) and answers with empty matrices
// for any outputs asked for.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/thread_pool.h"
#include "files/compressed_transpose.h"
#include "files/sparse_text.h"
#include "instance_matrix.h"
#include "mex.h"
#include "mex_args.h"

namespace {

const char usage_text[] =
	"Usage: writesparse('filename', label_vector, instance_matrix, 'col', 'options');\n"
	"col:\n"
	"\tif 'col' is given, instance_matrix holds one instance per column, otherwise one per row\n"
	"options:\n"
	"-n threads: write the file on this many threads (default 1)\n";

const char bad_label_message[] =
	"Error: labels must be whole numbers within the 32-bit integer range\n";

void fake_answer(int nlhs, mxArray *plhs[])
{
	for (int i = 0; i < nlhs; i++)
		plhs[i] = mxCreateDoubleMatrix(0, 0, mxREAL);
}

// The instances as compressed rows, in storage of their own or, for the
// values of instances by column, the host's.
struct text_rows {
	std::vector<int> y;
	std::vector<size_t> row_start;
	std::vector<int> index;
	std::vector<double> value;
	sparse_text text{};
};

// The labels as integers; false when one is not a whole number that an
// int holds.
bool read_labels(const mxArray *labels, size_t count, std::vector<int> &y)
{
	const double *values = mxGetPr(labels);
	y.resize(count);
	for (size_t i = 0; i < count; i++)
		if (values[i] != std::trunc(values[i]) ||
		    !to_integer(values[i], INT_MIN, INT_MAX, y[i]))
			return false;
	return true;
}

// With one instance per column the columns are the rows, their indices
// counted from 1, and the values stay where the host keeps them; with one
// per row the rows are the transpose of the columns: one pass counts the
// entries of each row, a second places them, on the threads of pool.
void read_rows(const instance_matrix &matrix, bool col, thread_pool &pool, text_rows &rows)
{
	const size_t l = matrix.instances();
	const size_t nonzeros = matrix.nonzeros();
	const mwIndex *jc = matrix.column_starts();
	const mwIndex *ir = matrix.row_indices();
	rows.row_start.resize(l + 1);
	rows.index.resize(nonzeros);
	// The writer only reads the values, which the host's matrix holds.
	double *value = const_cast<double *>(matrix.column_values());
	if (col) {
		std::copy(jc, jc + l + 1, rows.row_start.begin());
		for (size_t k = 0; k < nonzeros; k++)
			rows.index[k] = (int)ir[k] + 1;
	} else {
		rows.value.resize(nonzeros);
		compressed_transpose(pool, matrix.features(), l, jc, ir, matrix.column_values(),
		                     (mwIndex)0, rows.row_start.data(), rows.index.data(),
		                     rows.value.data(), 1);
		value = rows.value.data();
	}
	rows.text = {l, rows.y.data(), rows.row_start.data(), rows.index.data(), value, 0};
}

// Checks the arguments and reads the rows, and the threads to write them
// on; false after one message.
bool read_arguments(int nrhs, const mxArray *prhs[], std::string &file_name, text_rows &rows,
                    int &threads)
{
	if (nrhs < 3 || !read_text(prhs[0], file_name)) {
		mexPrintf("%s", usage_text);
		return false;
	}
	bool col = false;
	if (!read_layout_and_threads(nrhs, prhs, 3, usage_text, col, threads))
		return false;
	const mxArray *labels = prhs[1];
	if (const char *error = check_double_inputs(labels, prhs[2])) {
		mexPrintf("%s", error);
		return false;
	}
	if (!mxIsSparse(prhs[2])) {
		mexPrintf("Error: instance matrix must be sparse\n");
		return false;
	}
	const instance_matrix matrix(prhs[2], col);
	if (const char *error = label_mismatch(labels, matrix.instances(), label_columns::any)) {
		mexPrintf("%s", error);
		return false;
	}
	if (!within_index_limits(matrix.features(), matrix.instances())) {
		mexPrintf("%s", index_limits_message);
		return false;
	}
	if (!read_labels(labels, matrix.instances(), rows.y)) {
		mexPrintf("%s", bad_label_message);
		return false;
	}
	// A file holds only finite numbers.
	if (!matrix.finite()) {
		mexPrintf("%s", non_finite_message);
		return false;
	}
	thread_pool pool(col ? 1 : transpose_threads(matrix.nonzeros(), threads));
	read_rows(matrix, col, pool, rows);
	return true;
}

void write_or_fail(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	fake_answer(nlhs, plhs);
	std::string file_name;
	text_rows rows;
	int threads = 1;
	if (!read_arguments(nrhs, prhs, file_name, rows, threads))
		return;
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	if (write_sparse_text_parallel(file_name.c_str(), &rows.text, threads, message,
	                               sizeof message) != 0)
		mexPrintf("Error: %s\n", message);
}

} // namespace

extern "C" const char *mexVersion() { return "MATLAB R14 native"; }

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	without_exceptions([&] { write_or_fail(nlhs, plhs, nrhs, prhs); }, [] {});
}
