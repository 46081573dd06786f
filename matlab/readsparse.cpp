// The data-file reader: [labels, instances] = readsparse(filename,
// nr_feature, 'col', '-n threads') reads a file in the sparse text format
// into a column of labels and a sparse matrix with one instance per row,
// or per column with 'col', on one thread or on several.  nr_feature, when given, is the number of
// features (columns, or rows with 'col'); otherwise it is the largest index in the file.  It never
// raises a MATLAB error: a failure prints one message and answers with empty matrices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/thread_pool.h"
#include "files/compressed_transpose.h"
#include "files/sparse_text.h"
#include "files/sparse_text_owner.h"
#include "files/sparse_text_reader.h"
#include "mex.h"
#include "mex_args.h"
#include "problem_limits.h"

namespace {

const char usage_text[] =
	"Usage: [label_vector, instance_matrix] = readsparse('filename', nr_feature, 'col', "
	"'options');\n"
	"nr_feature: the number of features (default: the largest index in the file)\n"
	"col:\n"
	"\tif 'col' is given, instance_matrix holds one instance per column, otherwise one per row\n"
	"options:\n"
	"-n threads: read the file on this many threads (default 1)\n";

const char feature_count_message[] =
	"Error: nr_feature must be a whole number from 0 to 2147483646\n";

// The host's output table has room only for the outputs the caller asked
// for, and always for the first.
const module_entry entry{usage_text, 1, 2};

// A feature count is a real double scalar holding a whole number of
// features that the library's 32-bit indices can number.
int read_feature_count(const mxArray *argument)
{
	if (!mxIsDouble(argument) || mxIsComplex(argument) || mxIsSparse(argument) ||
	    mxGetNumberOfElements(argument) != 1)
		throw refusal(feature_count_message);
	const double value = *mxGetPr(argument);
	if (!(value >= 0 && value < INT32_MAX && value == std::trunc(value)) ||
	    !features_fit((size_t)value))
		throw refusal(feature_count_message);
	return (int)value;
}

// What the arguments ask for.
struct read_request {
	std::string file_name;
	int nr_feature = -1; // none given
	bool col = false;
	int threads = 1;
};

// Refuses, with the usage or why the count or the options are refused,
// arguments that are not one of the forms.
read_request parse_arguments(int nrhs, const mxArray *prhs[])
{
	read_request request;
	if (nrhs < 1 || nrhs > 4 || !read_text(prhs[0], request.file_name))
		throw refusal::usage();
	int next = 1;
	if (next < nrhs && !mxIsChar(prhs[next]))
		request.nr_feature = read_feature_count(prhs[next++]);
	read_layout_and_threads(nrhs, prhs, next, request.col, request.threads);
	return request;
}

mxArray *label_vector(const sparse_text &text)
{
	mxArray *labels = mxCreateDoubleMatrix((mwSize)text.l, 1, mxREAL);
	std::copy(text.y, text.y + text.l, mxGetPr(labels));
	return labels;
}

// With one instance per column the compressed rows are the matrix's
// compressed columns as they are, their indices counted from 0.
mxArray *instances_by_column(const sparse_text &text, int features)
{
	const size_t nonzeros = text.row_start[text.l];
	mxArray *matrix = mxCreateSparse(features, (mwSize)text.l, nonzeros, mxREAL);
	std::copy(text.row_start, text.row_start + text.l + 1, mxGetJc(matrix));
	mwIndex *ir = mxGetIr(matrix);
	for (size_t k = 0; k < nonzeros; k++)
		ir[k] = (mwIndex)text.index[k] - 1;
	std::copy(text.value, text.value + nonzeros, mxGetPr(matrix));
	return matrix;
}

// With one instance per row the matrix is the transpose of the rows: one
// pass counts the entries of each column, a second places them, on the
// threads of pool.
mxArray *instances_by_row(const sparse_text &text, int features, thread_pool &pool)
{
	const size_t nonzeros = text.row_start[text.l];
	mxArray *matrix = mxCreateSparse((mwSize)text.l, features, nonzeros, mxREAL);
	compressed_transpose(pool, text.l, (size_t)features, text.row_start, text.index, text.value,
	                     1, mxGetJc(matrix), mxGetIr(matrix), mxGetPr(matrix), (mwIndex)0);
	return matrix;
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	run_entry(entry, nlhs, plhs, [&] {
		const read_request request = parse_arguments(nrhs, prhs);

		sparse_text_owner owner;
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		host_stop stop;
		if (read_sparse_text_parallel_in_chunks(
			    request.file_name.c_str(), request.nr_feature, request.threads,
			    owner.get(), message, sizeof message, sparse_text_chunk, &stop) != 0)
			throw refusal(std::string("Error: ") + message + "\n");
		const sparse_text &text = owner.text();

		// Started before any array is made, as it may fail.
		thread_pool pool(
			nlhs > 1 && !request.col
				? transpose_threads(text.row_start[text.l], request.threads)
				: 1);
		const int features = request.nr_feature >= 0 ? request.nr_feature : text.max_index;
		plhs[0] = label_vector(text);
		if (nlhs > 1)
			plhs[1] = request.col ? instances_by_column(text, features)
			                      : instances_by_row(text, features, pool);
	});
}
