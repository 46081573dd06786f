// C = A' for a matrix in compressed form, rows or columns alike: the
// instances of a data file come as compressed rows, a host's sparse matrix
// is compressed by column, and each module of data files turns one into
// the other.
#ifndef COMPRESSED_TRANSPOSE_H
#define COMPRESSED_TRANSPOSE_H

#include <algorithm>
#include <cstddef>
#include <vector>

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

#endif
