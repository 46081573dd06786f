// C = A' for a matrix in compressed form, rows or columns alike: the
// instances of a data file come as compressed rows, a host's sparse matrix
// is compressed by column, and each module of data files turns one into
// the other.
#ifndef COMPRESSED_TRANSPOSE_H
#define COMPRESSED_TRANSPOSE_H

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/parallel_for.h"

// A has `lines` compressed lines: line i holds entries Ap[i] to
// Ap[i + 1] - 1, the entry k at position Ai[k] - A_base (0-based) of the
// `others` lines of C, with value Ax[k].  C gets others lines, Cp of size
// others + 1, and positions numbered from C_base.  Line i of A is visited
// in order, so every line of C lists its positions in increasing order.
template <class Ap_t, class Ai_t, class Cp_t, class Ci_t>
void compressed_transpose(size_t lines, size_t others, const Ap_t *Ap, const Ai_t *Ai,
                          const double *Ax, Ai_t A_base, Cp_t *Cp, Ci_t *Ci, double *Cx,
                          Ci_t C_base)
{
	std::fill(Cp, Cp + others + 1, Cp_t(0));
	for (Ap_t k = 0; k < Ap[lines]; k++)
		Cp[(size_t)(Ai[k] - A_base) + 1]++; // line counts of C
	for (size_t c = 0; c < others; c++)
		Cp[c + 1] += Cp[c];
	std::vector<Cp_t> next(Cp, Cp + others); // the next free entry of each line of C
	for (size_t i = 0; i < lines; i++)
		for (Ap_t k = Ap[i]; k < Ap[i + 1]; k++) {
			const Cp_t q = next[(size_t)(Ai[k] - A_base)]++;
			Ci[q] = (Ci_t)i + C_base;
			Cx[q] = Ax[k];
		}
}

// The threads worth a transpose of `nonzeros` entries on up to `threads`:
// one per min_block_entries entries, and one for the rest.
inline int transpose_threads(size_t nonzeros, int threads)
{
	return (int)std::min((size_t)std::max(threads, 1), nonzeros / min_block_entries + 1);
}

// compressed_transpose on the threads of a pool: A's lines cut into
// blocks of about equal entries, one a thread; each block counts its
// entries in every line of C, and places them after those of the blocks
// before it, so that C is that of compressed_transpose bit for bit.  The
// counts take blocks * others numbers, so a C with more lines than A has
// entries is transposed on one thread.
template <class Ap_t, class Ai_t, class Cp_t, class Ci_t>
void compressed_transpose(thread_pool &pool, size_t lines, size_t others, const Ap_t *Ap,
                          const Ai_t *Ai, const double *Ax, Ai_t A_base, Cp_t *Cp, Ci_t *Ci,
                          double *Cx, Ci_t C_base)
{
	const size_t nonzeros = (size_t)Ap[lines], blocks = (size_t)pool.threads();
	if (blocks == 1 || blocks * others > nonzeros) {
		compressed_transpose(lines, others, Ap, Ai, Ax, A_base, Cp, Ci, Cx, C_base);
		return;
	}
	std::vector<size_t> first(blocks + 1); // block b holds lines first[b] to first[b + 1] - 1
	for (size_t b = 0; b <= blocks; b++)
		first[b] =
			(size_t)(std::lower_bound(Ap, Ap + lines, (Ap_t)(nonzeros / blocks * b)) -
		                 Ap);
	first[blocks] = lines;
	// next[b * others + c]: the count, then the next free entry, of block b in line c of C
	std::vector<Cp_t> next(blocks * others, Cp_t(0));
	pool.for_each((int)blocks, [&](int b) {
		Cp_t *count = &next[(size_t)b * others];
		for (Ap_t k = Ap[first[(size_t)b]]; k < Ap[first[(size_t)b + 1]]; k++)
			count[(size_t)(Ai[k] - A_base)]++;
	});
	Cp[0] = 0;
	for (size_t c = 0; c < others; c++) {
		Cp_t end = Cp[c];
		for (size_t b = 0; b < blocks; b++) {
			const Cp_t count = next[b * others + c];
			next[b * others + c] = end;
			end += count;
		}
		Cp[c + 1] = end;
	}
	pool.for_each((int)blocks, [&](int b) {
		Cp_t *free_entry = &next[(size_t)b * others];
		for (size_t i = first[(size_t)b]; i < first[(size_t)b + 1]; i++)
			for (Ap_t k = Ap[i]; k < Ap[i + 1]; k++) {
				const Cp_t q = free_entry[(size_t)(Ai[k] - A_base)]++;
				Ci[q] = (Ci_t)i + C_base;
				Cx[q] = Ax[k];
			}
	});
}

#endif
