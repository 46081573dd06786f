// The data-file writer: writesparse(filename, labels, instances, 'col',
// '-n threads') writes a column of integer labels and a sparse matrix with
// one instance per row, or per column with 'col', as a file in the sparse
// text format, on one thread or on several.
// It never raises a MATLAB error: a failure prints one message, writes no
// file (unless the output itself fails) and answers with empty matrices
// for any outputs asked for.
#include <climits>
#include <string>
#include <vector>

#include "engine/thread_pool.h"
#include "files/compressed_transpose.h"
#include "files/sparse_text.h"
#include "files/sparse_text_writer.h"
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

// Every output asked for is answered empty, whether the file is written
// or not.
const module_entry entry{usage_text, 0, INT_MAX};

// The instances as compressed rows, in storage of their own or, for the
// values of instances by column, the host's.
struct text_rows {
	std::vector<int> y;
	std::vector<size_t> row_start;
	std::vector<int> index;
	std::vector<double> value;
	sparse_text text{};
};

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
// on; refuses the call with one message.
void read_arguments(int nrhs, const mxArray *prhs[], std::string &file_name, text_rows &rows,
                    int &threads)
{
	if (nrhs < 3 || !read_text(prhs[0], file_name))
		throw refusal::usage();
	bool col = false;
	read_layout_and_threads(nrhs, prhs, 3, col, threads);
	check_double_inputs(prhs[1], prhs[2]);
	if (!mxIsSparse(prhs[2]))
		throw refusal("Error: instance matrix must be sparse\n");
	const instance_matrix matrix(prhs[2], col);
	rows.y = check_labelled_instances(prhs[1], matrix,
	                                  {label_columns::any, true, label_values::whole});
	thread_pool pool(col ? 1 : transpose_threads(matrix.nonzeros(), threads));
	read_rows(matrix, col, pool, rows);
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	run_entry(entry, nlhs, plhs, [&] {
		std::string file_name;
		text_rows rows;
		int threads = 1;
		read_arguments(nrhs, prhs, file_name, rows, threads);

		char message[SPARSE_TEXT_MESSAGE_SIZE];
		host_stop stop;
		if (write_sparse_text_parallel_in_pieces(file_name.c_str(), &rows.text, threads,
		                                         message, sizeof message,
		                                         sparse_text_piece_entries, &stop) != 0)
			throw refusal(std::string("Error: ") + message + "\n");

		answer_empty(entry, nlhs, plhs);
	});
}
