% LOADMODEL  Read a model from the library's model text file.
%
%   model = loadmodel(filename)
%
%   filename  a model file, as written by savemodel or by the library's
%             save_model in a C or C++ program
%
%   Output: the model structure that fitmex returns and scoremex takes, with
%   the fields Parameters (the solver type), nr_class, nr_feature, bias,
%   Label and w; [] on any error, after a message.  A file that the
%   library refuses is refused with a message that names the file and what
%   in it is wrong; an unknown solver type name or key word gets the
%   library's own message.
%
%   Example:
%     model = loadmodel('digits.model');
%     [predicted, accuracy] = scoremex(test_labels, test_instances, model);
%
%   See also SAVEMODEL, FITMEX, SCOREMEX.
