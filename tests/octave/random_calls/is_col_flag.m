% yes = is_col_flag(value): whether the modules read value as the 'col'
% flag: a char array whose characters, in storage order and up to the
% first NUL, are exactly "col".
function yes = is_col_flag(value)
  yes = false;
  if ischar(value)
    text = value(:).';
    nul = find(text == 0, 1);
    if !isempty(nul)
      text = text(1:nul - 1);
    end
    yes = strcmp(text, 'col');
  end
end
