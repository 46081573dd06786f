% WRITESPARSE  Write a data file in the sparse text format.
%
%   writesparse(filename, label_vector, instance_matrix)
%   writesparse(filename, label_vector, instance_matrix, 'col')
%   writesparse(..., '-n threads')
%
%   Writes one line per instance, "label index:value index:value ...",
%   in the format that readsparse reads.
%
%   label_vector     real double column, one label per instance: whole
%                    numbers within the 32-bit integer range, written as
%                    integers
%   instance_matrix  real sparse double matrix of finite values (NaN and
%                    Inf are refused), one instance per row, or one per
%                    column with 'col'
%   '-n threads'     write on this many threads (threads >= 1, default 1):
%                    pieces of about a megabyte of text are made side by
%                    side and written in order, and for one instance per
%                    row the rows are built side by side too; the file is
%                    the same as on one thread, byte for byte
%
%   Every value is written as the shortest text that reads back to the
%   same double, so readsparse returns the same matrix bit for bit (given
%   the number of features: the file does not record trailing features
%   without values).  Zeros are left out, and indices are 1-based.
%   Arguments that cannot be written are refused with one message, and no
%   file is written; an output that fails (a full disk) is reported with
%   one message as well.
%
%   Example:
%     writesparse('data.txt', y, X);
%     [y2, X2] = readsparse('data.txt', columns(X));
%     isequal(y2, y) && isequal(X2, X)    % true
%
%   See also READSPARSE.
