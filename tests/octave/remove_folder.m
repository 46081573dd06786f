% remove_folder(folder): removes the folder and everything in it, without
% asking.
function remove_folder(folder)
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end
