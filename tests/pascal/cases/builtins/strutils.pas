{ StrUtils and the string routines added beside it: Concat, MidStr, DupeString, ReverseString, the
  StartsStr/EndsStr/ContainsStr families (with their Text and Ansi forms), ReplaceStr/ReplaceText,
  IfThen, AnsiQuotedStr, AnsiPos, LastDelimiter, SameStr, AnsiCompareStr and UpCase, each with
  empty arguments. }
program StrUtilsRoutines;
var
  s: string;
  c: Char;
  i: Integer;

function B(Value: Boolean): string;
begin
  Result := BoolToStr(Value, True);
end;

begin
  c := 'z';
  s := 'mid';
  ShowMessage(Concat('a', 'b', 'c') + '|' + Concat('x') + '|' + Concat(s, c, '', s) + '|' + Concat('', ''));
  s := '';
  for i := 1 to 5 do
    s := Concat(s, IntToStr(i), ',');
  ShowMessage(s);
  ShowMessage('[' + MidStr('abcdef', 2, 3) + '][' + MidStr('abcdef', 0, 2) + '][' + MidStr('abcdef', 5, 10) + '][' + MidStr('abcdef', 7, 1) + '][' + MidStr('', 1, 1) + '][' + MidStr('abc', 2, -1) + ']');
  ShowMessage('[' + DupeString('ab', 3) + '][' + DupeString('', 3) + '][' + DupeString('x', 0) + '][' + DupeString('x', -1) + ']');
  ShowMessage('[' + ReverseString('abc') + '][' + ReverseString('') + '][' + ReverseString('a') + ']');
  ShowMessage(B(StartsStr('ab', 'abc')) + ' ' + B(StartsStr('AB', 'abc')) + ' ' + B(StartsStr('', 'abc')) + ' ' + B(StartsStr('abcd', 'abc')) + ' ' + B(StartsStr('', '')));
  ShowMessage(B(EndsStr('bc', 'abc')) + ' ' + B(EndsStr('BC', 'abc')) + ' ' + B(EndsStr('', 'abc')) + ' ' + B(EndsStr('xabc', 'abc')) + ' ' + B(EndsStr('', '')));
  ShowMessage(B(StartsText('AB', 'abc')) + ' ' + B(EndsText('BC', 'abc')) + ' ' + B(StartsText('', '')) + ' ' + B(EndsText('x', '')));
  ShowMessage(B(ContainsStr('abc', 'b')) + ' ' + B(ContainsStr('abc', 'B')) + ' ' + B(ContainsStr('abc', '')) + ' ' + B(ContainsStr('', '')) + ' ' + B(ContainsText('aBc', 'b')) + ' ' + B(ContainsText('abc', 'abcd')));
  ShowMessage(B(AnsiStartsStr('', 'abc')) + ' ' + B(AnsiEndsStr('c', 'abc')) + ' ' + B(AnsiStartsText('A', 'abc')) + ' ' + B(AnsiEndsText('C', 'abc')) + ' ' + B(AnsiContainsStr('abc', '')) + ' ' + B(AnsiContainsText('ABC', 'b')));
  ShowMessage(ReplaceStr('aAa', 'a', 'x') + ' ' + ReplaceText('aAa', 'a', 'x') + ' ' + AnsiReplaceStr('one two one', 'one', '1') + ' ' + AnsiReplaceText('One ONE', 'one', '') + '|' + ReplaceStr('', 'a', 'b') + '|' + ReplaceStr('abc', '', 'x'));
  ShowMessage(IfThen(True, 'yes', 'no') + ' ' + IfThen(False, 'yes', 'no') + ' [' + IfThen(False, 'yes') + ']');
  ShowMessage(AnsiQuotedStr('say "hi"', '"') + ' ' + AnsiQuotedStr('', '*') + ' ' + AnsiQuotedStr('it''s', ''''));
  ShowMessage(IntToStr(AnsiPos('lo', 'hello')) + ' ' + IntToStr(AnsiPos('', 'hello')) + ' ' + IntToStr(AnsiPos('x', '')));
  ShowMessage(IntToStr(LastDelimiter('/.', '/home/pic.jpg')) + ' ' + IntToStr(LastDelimiter('/', 'noslash')) + ' ' + IntToStr(LastDelimiter('', 'abc')) + ' ' + IntToStr(LastDelimiter('x', '')));
  ShowMessage(B(SameStr('abc', 'abc')) + ' ' + B(SameStr('abc', 'ABC')) + ' ' + B(SameStr('', '')) + ' ' + B(AnsiSameStr('a', 'a')));
  ShowMessage(IntToStr(AnsiCompareStr('abc', 'abd')) + ' ' + IntToStr(AnsiCompareStr('b', 'a')) + ' ' + IntToStr(AnsiCompareStr('', '')) + ' ' + IntToStr(AnsiCompareStr('a', 'A')) + ' ' + IntToStr(AnsiCompareStr('', 'a')));
  ShowMessage(UpCase('a') + UpCase('Z') + UpCase('1') + UpCase('{'));
end.
=== output
abc|x|midzmid|
1,2,3,4,5,
[bcd][ab][ef][][][]
[ababab][][][]
[cba][][a]
True False True False True
True False True False True
True True True False
True False False False True False
True True True True False True
xAx xxx 1 two 1  ||abc
yes no []
"say ""hi""" ** 'it''s'
4 0 0
10 0 0 0
True False True True
-1 1 0 1 -1
AZ1{
