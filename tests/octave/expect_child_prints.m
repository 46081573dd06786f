% expect_child_prints(run_child, cases): each row of the cell array cases
% is {calls, expected output}; run_child(calls) (child_octave) must end
% with status 0 after printing exactly that output.
function expect_child_prints(run_child, cases)
  for i = 1:rows(cases)
    [status, out] = run_child(cases{i, 1});
    expect_equal({status, out}, {0, cases{i, 2}}, cases{i, 1});
  end
end
