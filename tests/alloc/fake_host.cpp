/*
 * Keeps the arrays of a pretended host in C++ containers and calls a module's entry as that host
 * would. Creating functions go through make, which records the arrays made while an entry runs;
 * afterwards call destroys those that belong to no output and passes the outputs on as owning
 * pointers. The host's own work runs under uncounted, the entry itself outside it. The record, the
 * call flag and the printed text are globals without a lock, so calls must come one at a time.
 */
#include "fake_host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "failure_injection.h"

using failure_injection::uncounted;

struct fake_array {
	enum array_class { dense, sparse, text, logical, structure };
	fake_array(array_class type_of, size_t rows, size_t columns)
		: type(type_of), m(rows), n(columns)
	{}

	array_class type;
	size_t m, n;
	// Values column after column; in a sparse array the nonzeros, with their rows in ir and column
	// j at positions jc[j] up to jc[j + 1]. A logical scalar has its 0 or 1 here.
	std::vector<double> pr;
	std::vector<mwIndex> ir, jc;
	std::string characters;
	std::vector<std::string> names;
	std::vector<mxArray *> fields; // of the structure's one element
	// A back link only: the structure destroys its fields, never the reverse.
	mxArray *owner = nullptr;      // the structure that holds it as a field
};

namespace {

// The arrays made during the call of an entry, released at its end unless
// answered.
std::set<mxArray *> made;
// Arrays made while this is false are not recorded and stay with the test.
bool in_call = false;
std::string printed;

mxArray *make(fake_array::array_class type, size_t m, size_t n)
{
	// The guard ends with this function, so callers that allocate further open their own.
	const uncounted host;
	mxArray *array = new fake_array(type, m, n);
	if (in_call)
		made.insert(array);
	return array;
}

// Whether the array is one of the answers or held by one.
bool answered(const mxArray *array, mxArray *const *plhs, int outputs)
{
	// Climbs to the outermost structure, so that a field of an answered structure counts as
	// answered though plhs does not list it.
	while (array->owner)
		array = array->owner;
	return std::find(plhs, plhs + outputs, array) != plhs + outputs;
}

} // namespace

extern "C" {

int mexPrintf(const char *format, ...)
{
	const uncounted host;
	va_list arguments, again;
	va_start(arguments, format);
	// The first vsnprintf uses up its list, so the second needs a copy.
	va_copy(again, arguments);
	// This pass only measures; the buffer takes one byte more for the terminator.
	const int size = vsnprintf(nullptr, 0, format, arguments);
	std::vector<char> text(size + 1);
	vsnprintf(text.data(), text.size(), format, again);
	va_end(again);
	va_end(arguments);
	printed += text.data();
	return size;
}

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity)
{
	mxArray *array = make(fake_array::dense, m, n);
	const uncounted host;
	array->pr.assign(m * n, 0);
	return array;
}

mxArray *mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity)
{
	mxArray *array = make(fake_array::sparse, m, n);
	const uncounted host;
	array->pr.assign(std::max<mwSize>(nzmax, 1), 0);
	array->ir.assign(std::max<mwSize>(nzmax, 1), 0);
	// One entry more than there are columns: the last is the end of the last column.
	array->jc.assign(n + 1, 0);
	return array;
}

mxArray *mxCreateLogicalScalar(bool value)
{
	mxArray *array = make(fake_array::logical, 1, 1);
	const uncounted host;
	array->pr.assign(1, value);
	return array;
}

mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **fieldnames)
{
	mxArray *array = make(fake_array::structure, m, n);
	const uncounted host;
	array->names.assign(fieldnames, fieldnames + nfields);
	// Null fields are accepted by mxDestroyArray, so a partly filled structure can be destroyed.
	array->fields.assign(nfields, nullptr);
	return array;
}

void mxDestroyArray(mxArray *array)
{
	if (!array)
		return;
	const uncounted host;
	for (mxArray *field : array->fields)
		mxDestroyArray(field);
	// Also when the module destroys its own array, so that call does not destroy it again.
	made.erase(array);
	delete array;
}

bool mxIsChar(const mxArray *array) { return array->type == fake_array::text; }
bool mxIsDouble(const mxArray *array)
{
	return array->type == fake_array::dense || array->type == fake_array::sparse;
}
bool mxIsSparse(const mxArray *array) { return array->type == fake_array::sparse; }
bool mxIsComplex(const mxArray *) { return false; }
bool mxIsStruct(const mxArray *array) { return array->type == fake_array::structure; }

size_t mxGetM(const mxArray *array) { return array->m; }
size_t mxGetN(const mxArray *array) { return array->n; }
size_t mxGetNumberOfElements(const mxArray *array) { return array->m * array->n; }
double *mxGetPr(const mxArray *array) { return const_cast<double *>(array->pr.data()); }
mwIndex *mxGetIr(const mxArray *array) { return const_cast<mwIndex *>(array->ir.data()); }
mwIndex *mxGetJc(const mxArray *array) { return const_cast<mwIndex *>(array->jc.data()); }

int mxGetString(const mxArray *array, char *buffer, mwSize length)
{
	if (length == 0)
		return 1;
	// Leaves room for the terminator: "abcd" in a buffer of 4 gives "abc" and the answer 1, for
	// cut short.
	const size_t copied = std::min<size_t>(array->characters.size(), length - 1);
	std::memcpy(buffer, array->characters.data(), copied);
	buffer[copied] = '\0';
	return copied < array->characters.size() ? 1 : 0;
}

int mxGetNumberOfFields(const mxArray *array) { return (int)array->fields.size(); }

mxArray *mxGetFieldByNumber(const mxArray *array, mwIndex, int field)
{
	return array->fields[field];
}

int mxGetFieldNumber(const mxArray *array, const char *name)
{
	const auto found = std::find(array->names.begin(), array->names.end(), name);
	return found == array->names.end() ? -1 : (int)(found - array->names.begin());
}

void mxSetFieldByNumber(mxArray *array, mwIndex, int field, mxArray *value)
{
	array->fields[field] = value;
	// Keeps call from releasing the value apart from its structure. The value must not be null.
	value->owner = array;
}

} // extern "C"

namespace fake_host {

array dense(size_t rows, size_t columns, const std::vector<double> &values)
{
	array a(mxCreateDoubleMatrix(rows, columns, mxREAL));
	// There must be no more values than rows * columns; missing ones stay zero.
	std::copy(values.begin(), values.end(), a->pr.begin());
	return a;
}

array sparse(const std::vector<std::vector<double>> &rows)
{
	// The first row sets the width, so every row must be at least that long.
	const size_t m = rows.size(), n = m ? rows[0].size() : 0;
	array a(mxCreateSparse(m, n, 0, mxREAL));
	// Drops the one slot that mxCreateSparse keeps even for nzmax 0, or a stray zero would come
	// before the values.
	a->pr.clear();
	a->ir.clear();
	// Columns go outside, as the storage is by column: rows {1, 0} and {2, 3} give pr 1, 2, 3, ir
	// 0, 1, 1 and jc 0, 2, 3.
	for (size_t j = 0; j < n; j++) {
		for (size_t i = 0; i < m; i++)
			if (rows[i][j] != 0) {
				a->pr.push_back(rows[i][j]);
				a->ir.push_back(i);
			}
		a->jc[j + 1] = a->pr.size();
	}
	return a;
}

array text(const std::string &characters)
{
	array a(make(fake_array::text, 1, characters.size()));
	a->characters = characters;
	return a;
}

answer call(entry_function entry, int nlhs, const std::vector<const mxArray *> &inputs)
{
	answer a;
	std::vector<mxArray *> plhs;
	{
		// The block closes this guard before the entry runs, so that the module's allocations are
		// counted.
		const uncounted host;
		printed.clear();
		made.clear();
		// One slot even for nlhs 0, since an entry may still assign its first output then.
		plhs.assign(std::max(nlhs, 1), nullptr);
		in_call = true;
	}
	entry(nlhs, plhs.data(), (int)inputs.size(), const_cast<const mxArray **>(inputs.data()));
	const uncounted host;
	in_call = false;
	// A copy, because mxDestroyArray erases from made. The count is tested before the array is
	// read, as it may already be deleted along with its structure.
	const std::set<mxArray *> left = made;
	for (mxArray *array : left)
		if (made.count(array) && !array->owner &&
		    !answered(array, plhs.data(), (int)plhs.size()))
			mxDestroyArray(array);
	for (mxArray *output : plhs)
		a.outputs.emplace_back(output);
	a.printed = printed;
	return a;
}

bool same(const mxArray *a, const mxArray *b)
{
	if (!a || !b)
		return a == b;
	// memcmp compares bits: a NaN equals the same NaN, while 0.0 and -0.0 differ.
	if (a->type != b->type || a->m != b->m || a->n != b->n || a->ir != b->ir ||
	    a->jc != b->jc || a->characters != b->characters || a->names != b->names ||
	    a->pr.size() != b->pr.size() ||
	    (!a->pr.empty() &&
	     std::memcmp(a->pr.data(), b->pr.data(), a->pr.size() * sizeof(double)) != 0))
		return false;
	// The names were equal, and a structure has as many fields as names, so k is in range for
	// both.
	for (size_t k = 0; k < a->fields.size(); k++)
		if (!same(a->fields[k], b->fields[k]))
			return false;
	return true;
}

// A null output, a 0-by-1 matrix and an empty sparse one all give false.
bool is_empty_double(const mxArray *array)
{
	return array && array->type == fake_array::dense && array->m == 0 && array->n == 0;
}

} // namespace fake_host
