% expect_failure(cases, nout): each row of the cell array cases is
% {arguments, expected printed text}; calling fn with the arguments must
% print exactly that text and answer with nout 0x0 double matrices.
function expect_failure(fn, cases, nout)
  for i = 1:rows(cases)
    args = cases{i, 1};
    [text, outputs] = captured(@() fn(args{:}), nout);
    expect_equal(text, cases{i, 2}, sprintf('printed text of case %d', i));
    for k = 1:nout
      assert(isa(outputs{k}, 'double') && isequal(size(outputs{k}), [0 0]), ...
             sprintf('case %d: output %d is not a 0x0 double', i, k));
    end
  end
end
