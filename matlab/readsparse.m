% READSPARSE  Read a data file in the sparse text format.
%
%   [label_vector, instance_matrix] = readsparse(filename)
%   [label_vector, instance_matrix] = readsparse(filename, 'col')
%   [label_vector, instance_matrix] = readsparse(filename, nr_feature)
%   [label_vector, instance_matrix] = readsparse(filename, nr_feature, 'col')
%   [...] = readsparse(..., '-n threads')
%
%   The file holds one instance a line:
%
%       label index:value index:value ...
%
%   with an integer label ("+1", "-1", "3", or a number of integral value
%   such as "2.0") and 1-based feature indices in ascending order.  Blanks
%   (spaces, tabs) separate the tokens, and may lead or trail; Windows line
%   ends are taken, and the last line needs no newline.  Everything from a
%   '#' to the end of its line is a comment; lines that hold nothing else,
%   or nothing at all, are skipped.  Values are read with a decimal point
%   whatever the locale; infinities and NaN are refused.  Zero values are
%   left out of the matrix.
%
%   nr_feature   the number of features, a whole number: the matrix has
%                that many columns (rows with 'col'), and an index above it
%                is an error; by default, the largest index in the file
%   'col'        one instance per column, ready for fitmex(..., 'col')
%   '-n threads' read on this many threads (threads >= 1, default 1): the
%                file is cut into byte ranges of at least a megabyte, read
%                side by side, and for one instance per row the matrix is
%                built side by side too; the answer and any message are
%                the same as on one thread
%
%   Outputs:
%     label_vector     a double column, one label per instance
%     instance_matrix  a sparse double matrix, one instance per row (per
%                      column with 'col')
%   On any error both outputs are [], after one message that names the
%   file, the line and what was wrong.
%
%   Example:
%     [y, X] = readsparse('train.txt');
%     model = fitmex(y, X, '-s 2 -q');
%     [yt, Xt] = readsparse('test.txt', columns(X));
%     predicted = scoremex(yt, Xt, model);
%
%   See also WRITESPARSE, FITMEX, SCOREMEX.
