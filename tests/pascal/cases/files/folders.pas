{ Folder routines relative to the current folder: CreateDir (one level, its parent must exist),
  RemoveDir (empty folders only), GetCurrentDir, ExpandFileName resolving "." and ".." by the text,
  and the Backslash forms of the trailing delimiter routines. }
program Folders;
var
  cwd: string;

function B(Value: Boolean): string;
begin
  Result := BoolToStr(Value, True);
end;

begin
  cwd := GetCurrentDir;
  ShowMessage(B(CreateDir('one')) + ' ' + B(CreateDir('one')) + ' ' + B(CreateDir('no/such')) + ' ' + B(DirectoryExists('one')));
  ShowMessage(B(CreateDir('one/two')) + ' ' + B(RemoveDir('one')) + ' ' + B(RemoveDir('one/two')) + ' ' + B(RemoveDir('one')) + ' ' + B(RemoveDir('one')) + ' ' + B(DirectoryExists('one')));
  ShowMessage(B(ExpandFileName('a/../b.txt') = IncludeTrailingPathDelimiter(cwd) + 'b.txt') + ' ' + B(ExpandFileName('.') = cwd) + ' ' + B(ExpandFileName('') = IncludeTrailingPathDelimiter(cwd)));
  ShowMessage(ExpandFileName('/x/./y/') + '|' + ExpandFileName('/x//y') + '|' + ExpandFileName('/x/y/..') + '|' + ExpandFileName('/..') + '|' + ExpandFileName('/a/b/../../c/'));
  ShowMessage(IncludeTrailingBackslash('a') + '|' + IncludeTrailingBackslash('a/') + '|' + ExcludeTrailingBackslash('a/') + '|' + ExcludeTrailingBackslash('') + '|' + IncludeTrailingBackslash(''));
  ShowMessage(B(Pos('/', cwd) = 1) + ' ' + B(DirectoryExists(cwd)));
end.
=== output
True False False True
True False True True False False
True True True
/x/y/|/x/y|/x|/|/c/
a/|a/|a||/
True True
