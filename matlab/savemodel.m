% SAVEMODEL  Write a model to the library's model text file.
%
%   savemodel(filename, model)
%   ok = savemodel(filename, model)
%
%   filename  the name of the file, created or replaced
%   model     a model structure, as returned by fitmex or loadmodel
%
%   The file is the one that C and C++ programs read with the library's
%   load_model (and loadmodel reads back): the solver type, nr_class, the
%   labels, nr_feature, the bias, then the weights, one line per feature
%   (the bias weights last).  Weights are written with 16 significant
%   digits, so a loaded model predicts the same labels.  Other fields of
%   training (C, the tolerance, class weights) are not kept.
%
%   Output: true when the file was written; [] on any error, after a
%   message (a structure that scoremex would refuse gets the same message).
%
%   Example:
%     model = fitmex(labels, instances, '-s 0 -B 1 -q');
%     savemodel('digits.model', model);
%     same = loadmodel('digits.model');
%
%   See also LOADMODEL, FITMEX, SCOREMEX.
