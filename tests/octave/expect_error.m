% expect_error(fn, cases): each row of the cell array cases is {arguments,
% identifier, message}; calling fn with the arguments must raise an error
% of exactly that identifier and message, which lasterr then holds, and
% must print nothing and assign nothing.
function expect_error(fn, cases)
  for i = 1:rows(cases)
    args = cases{i, 1};
    result = 'unassigned';
    raised = [];
    printed = evalc('try, result = fn(args{:}); catch raised, end');
    assert(!isempty(raised), 'case %d (%s): no error', i, cases{i, 2});
    expect_equal({raised.identifier, raised.message}, cases(i, 2:3), sprintf('error of case %d', i));
    expect_equal(lasterr(), cases{i, 3}, sprintf('lasterr of case %d', i));
    expect_equal(printed, '', sprintf('printed by case %d', i));
    expect_equal(result, 'unassigned', sprintf('result of case %d', i));
  end
end
