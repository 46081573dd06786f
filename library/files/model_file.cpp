// The model text file: five header lines, the line "w" and one line of
// weights per feature.
//
// Numbers never depend on the process's locale: under a locale with a
// decimal comma printf would write "0,5" and strtod would stop at the
// ".", silently corrupting a model in either direction.  Doubles are
// written with std::to_chars, which in general format with precision 16
// gives the text of "%.16g", and read with strtod under the "C" locale,
// which rounds every text to the nearest double as "%.16g" needs (a
// maximal weight is written as 1.797693134862316e+308, which only strtod's
// rounding to infinity reads back).
//
// The reader trusts nothing in the file.  Every count is checked before it
// is used, and labels and weights are collected in growing vectors, so a
// header that claims more than the file holds costs no more memory than
// the file itself; the model record is allocated only once everything has
// been read.  A file that is refused gets one message: what in it was
// wrong, with the key or the weight's number; load_model prints only
// the messages of an unknown solver type or key word.
#include "files/model_file.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "files/file_ptr.h"
#include "files/replaced_file.h"
#include "model_shape.h"
#include "record_arrays.h"

namespace {

// Words longer than this are read in pieces of this length, as no key or
// number that save_model writes comes near it; a number cut into pieces is
// refused.
const size_t max_word = 80;

bool known_solver_type(int type) { return type >= L2R_LR && type <= L1R_LR; }

void write_double(FILE *fp, double value, char separator)
{
	char text[40];
	const auto end =
		std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 16)
			.ptr;
	*end = separator;
	fwrite(text, 1, (size_t)(end - text) + 1, fp);
}

void write_header(FILE *fp, const model &m)
{
	fprintf(fp, "solver_type %s\n", solver_type_table[m.param.solver_type]);
	fprintf(fp, "nr_class %d\n", m.nr_class);
	fputs("label", fp);
	for (int k = 0; k < m.nr_class; k++)
		fprintf(fp, " %d", m.label[k]);
	fprintf(fp, "\nnr_feature %d\n", m.nr_feature);
	fputs("bias ", fp);
	write_double(fp, m.bias, '\n');
}

void write_weights(FILE *fp, const model &m)
{
	const size_t R = (size_t)weight_rows(&m);
	const size_t K = (size_t)weight_columns(&m);
	fputs("w\n", fp);
	for (size_t j = 0; j < R; j++) {
		for (size_t k = 0; k < K; k++)
			write_double(fp, m.w[j * K + k], ' ');
		fputc('\n', fp);
	}
}

bool is_space(int c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whitespace-delimited words of a model file and the numbers they hold.
// A number must fill its whole word: "0.5x" or "0,5" is no weight.
class word_reader {
public:
	explicit word_reader(FILE *fp) : fp_(fp) {}

	// The next word, or its first max_word characters when it is longer;
	// false at the end of the file.
	bool next(std::string &word)
	{
		word.clear();
		cut_ = false;
		int c = getc(fp_);
		while (is_space(c))
			c = getc(fp_);
		for (; c != EOF && !is_space(c); c = getc(fp_)) {
			word += (char)c;
			if (word.size() == max_word) {
				cut_ = word_goes_on();
				return true;
			}
		}
		ended_ = word.empty();
		return !ended_;
	}

	// Whether the last word asked for was not there: the file had ended.
	bool ended() const { return ended_; }

	template <class T> bool next_number(T &value)
	{
		return next(word_) && !cut_ && parse(value);
	}

private:
	bool word_goes_on()
	{
		const int c = getc(fp_);
		if (c == EOF)
			return false;
		ungetc(c, fp_);
		return !is_space(c);
	}

	bool parse(int &value) const
	{
		const char *const end = word_.data() + word_.size();
		const auto result = std::from_chars(word_.data(), end, value);
		return result.ec == std::errc() && result.ptr == end;
	}

	// Texts beyond the range of double are taken as strtod rounds them.
	bool parse(double &value) const
	{
		char *end;
		value = strtod(word_.c_str(), &end);
		return !word_.empty() && end == word_.c_str() + word_.size();
	}

	FILE *fp_;
	std::string word_;
	bool cut_ = false; // the last word was longer than max_word
	bool ended_ = false;
};

// Makes the "C" locale the calling thread's own while it lives.
class c_locale_scope {
public:
	c_locale_scope() : c_(newlocale(LC_ALL_MASK, "C", (locale_t)0))
	{
		if (c_)
			previous_ = uselocale(c_);
	}
	~c_locale_scope()
	{
		if (c_) {
			uselocale(previous_);
			freelocale(c_);
		}
	}
	c_locale_scope(const c_locale_scope &) = delete;
	c_locale_scope &operator=(const c_locale_scope &) = delete;

	explicit operator bool() const { return c_ != (locale_t)0; }

private:
	locale_t c_;
	locale_t previous_ = (locale_t)0;
};

// Why the words of a file are no model: what was wrong in them, or, for
// an unknown name or key word, the message that load_model writes.
struct refusal {
	std::string what; // empty: nothing refused
	bool unknown_word = false;

	explicit operator bool() const { return !what.empty(); }
};

refusal malformed(std::string what) { return {std::move(what), false}; }

const char ends_early[] = "the file ends before the weights";

// A value that is missing because the file ended, or one that is refused.
refusal missing_or(const word_reader &in, const char *refused)
{
	return malformed(in.ended() ? ends_early : refused);
}

// What the keys before "w" have set so far.
struct header {
	std::optional<int> solver_type;
	std::optional<int> nr_class;
	std::optional<int> nr_feature;
	std::optional<double> bias;
	std::optional<std::vector<int>> label;
};

refusal read_solver_type(word_reader &in, header &h)
{
	std::string name;
	if (!in.next(name))
		return malformed(ends_early);
	for (int type = 0; solver_type_table[type]; type++)
		if (name == solver_type_table[type]) {
			h.solver_type = type;
			return {};
		}
	return {"unknown solver type.\n", true};
}

refusal read_count(word_reader &in, std::optional<int> &count, const char *refused)
{
	int value;
	if (!in.next_number(value) || value < 0)
		return missing_or(in, refused);
	count = value;
	return {};
}

refusal read_bias(word_reader &in, header &h)
{
	double value;
	if (!in.next_number(value))
		return missing_or(in, "bias is not a number");
	h.bias = value;
	return {};
}

// The labels need the number of classes, so "nr_class" must come first.
refusal read_labels(word_reader &in, header &h)
{
	if (!h.nr_class)
		return malformed("label comes before nr_class");
	std::vector<int> label;
	for (int k = 0; k < *h.nr_class; k++) {
		int value;
		if (!in.next_number(value))
			return missing_or(in, "a label is not a 32-bit integer");
		label.push_back(value);
	}
	h.label = std::move(label);
	return {};
}

refusal read_field(word_reader &in, const std::string &key, header &h)
{
	if (key == "solver_type")
		return read_solver_type(in, h);
	if (key == "nr_class")
		return read_count(in, h.nr_class, "nr_class is not a 32-bit integer >= 0");
	if (key == "nr_feature")
		return read_count(in, h.nr_feature, "nr_feature is not a 32-bit integer >= 0");
	if (key == "bias")
		return read_bias(in, h);
	if (key == "label")
		return read_labels(in, h);
	return {"unknown text in model file: [" + key + "]\n", true};
}

// Every key is present, and a later "nr_class" has not changed the number
// of classes that the labels were read for.
refusal check_complete(const header &h)
{
	if (!h.solver_type)
		return malformed("solver_type is missing before w");
	if (!h.nr_class)
		return malformed("nr_class is missing before w");
	if (!h.label)
		return malformed("label is missing before w");
	if (!h.nr_feature)
		return malformed("nr_feature is missing before w");
	if (!h.bias)
		return malformed("bias is missing before w");
	if (h.label->size() != (size_t)*h.nr_class)
		return malformed("nr_class was changed after label");
	return {};
}

template <class T> T *malloc_copy(const std::vector<T> &values)
{
	T *copy = malloc_array<T>(values.size());
	std::copy(values.begin(), values.end(), copy);
	return copy;
}

model_ptr new_model(const header &h, const std::vector<double> &w)
{
	model_ptr m(new_empty_model());
	m->param.solver_type = *h.solver_type;
	m->nr_class = *h.nr_class;
	m->nr_feature = *h.nr_feature;
	m->bias = *h.bias;
	m->label = malloc_copy(*h.label);
	m->w = malloc_copy(w);
	return m;
}

std::string formatted(const char *format, size_t a, size_t b)
{
	char text[100];
	snprintf(text, sizeof text, format, a, b);
	return text;
}

// Reads the weights that the header calls for.  The bias row must still
// be counted in an int, as everything that indexes the weights counts rows
// in int.
refusal read_weights(word_reader &in, const header &h, std::vector<double> &w)
{
	if (*h.bias >= 0 && *h.nr_feature == INT_MAX)
		return malformed("nr_feature leaves no 32-bit number for the bias row");
	const size_t count = weight_count(*h.nr_feature, *h.bias, *h.nr_class, *h.solver_type);
	for (size_t i = 0; i < count; i++) {
		double value;
		if (!in.next_number(value))
			return malformed(
				formatted(in.ended() ? "the file ends after %zu of %zu weights"
			                             : "weight %zu of %zu is not a number",
			                  in.ended() ? i : i + 1, count));
		w.push_back(value);
	}
	return {};
}

// Reads keys up to and including the weights; the file stays open.
model_ptr read_model(FILE *fp, refusal &refused)
{
	word_reader in(fp);
	header h;
	std::string key;
	while (in.next(key) && key != "w")
		if ((refused = read_field(in, key, h)))
			return nullptr;
	// key is empty when the file ended before the weights.
	if (key != "w") {
		refused = malformed(ends_early);
		return nullptr;
	}
	if ((refused = check_complete(h)))
		return nullptr;
	std::vector<double> w;
	if ((refused = read_weights(in, h, w)))
		return nullptr;
	return new_model(h, w);
}

model_file_fault fault_of(const std::string &file_name, const char *what)
{
	return {"Error: " + std::string(what) + " model file " + file_name + "\n"};
}

} // namespace

model_file_fault write_model_file(const char *file_name, const model &m)
{
	// The name is looked up by number; a model of no known type has none.
	if (!known_solver_type(m.param.solver_type))
		return {"Error: can't save model file " + std::string(file_name) +
		        ": solver type " + std::to_string(m.param.solver_type) + " has no name\n"};
	replaced_file file(file_name);
	if (file.is_open()) {
		write_header(file.get(), m);
		write_weights(file.get(), m);
		if (file.commit())
			return {};
	}
	return {"Error: cannot write model file " + std::string(file_name) + ": " +
	        strerror(errno) + "\n"};
}

model_ptr read_model_file(const char *file_name, model_file_fault &fault)
{
	fault = {};
	file_ptr fp(fopen(file_name, "r"));
	if (!fp) {
		fault = fault_of(file_name, "can't open");
		return nullptr;
	}
	const c_locale_scope c_locale;
	if (!c_locale) {
		fault = fault_of(file_name, "no \"C\" locale to read the numbers of");
		return nullptr;
	}
	refusal refused;
	model_ptr m = read_model(fp.get(), refused);
	// A read error ends the words like the end of the file; it is the
	// stream's fault, not the file's.
	if (ferror(fp.get()) || (m && fclose(fp.release()) != 0))
		fault = fault_of(file_name, "can't read");
	else if (refused.unknown_word)
		fault = {refused.what, true};
	else if (refused)
		fault = {"Error: model file " + std::string(file_name) + ": " + refused.what +
		         "\n"};
	if (fault)
		return nullptr;
	return m;
}

int save_model(const char *model_file_name, const model *model_)
{
	try {
		return write_model_file(model_file_name, *model_) ? -1 : 0;
	} catch (const std::bad_alloc &) { // no memory left for the fault's message
		return -1;
	}
}

model *load_model(const char *model_file_name)
{
	try {
		model_file_fault fault;
		model_ptr m = read_model_file(model_file_name, fault);
		if (fault.reported_by_load_model)
			fputs(fault.message.c_str(), stderr);
		return m.release();
	} catch (const std::bad_alloc &) { // a file too large for the memory left
		return nullptr;
	}
}
