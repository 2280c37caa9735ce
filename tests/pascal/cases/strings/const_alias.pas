{ A const string parameter and a var parameter naming the same variable: appending to the var
  parameter, once or in a loop that grows the text, leaves the const parameter with the text it was
  passed. (Free Pascal passes const strings without a reference of their own, so there the const
  parameter reads the changed text, or freed memory once the text has moved.) }
program ConstAlias;
var
  x: string;
  i: Integer;

procedure Grow(const Before: string; var Text: string);
var
  k: Integer;
begin
  for k := 1 to 50 do
    Text := Text + 'y' + 'z';
  ShowMessage(Before + ' ' + IntToStr(Length(Text)));
end;

procedure AddOne(const Before: string; var Text: string);
begin
  Text := Text + 'y';
  ShowMessage(Before + ' ' + Text);
end;

begin
  x := '';
  for i := 1 to 3 do
    x := x + IntToStr(i);
  Grow(x, x);
  x := '';
  for i := 1 to 3 do
    x := x + IntToStr(i);
  AddOne(x, x);
  x := Copy('abcdef', 1, 3);
  AddOne(x, x);
  ShowMessage(x);
end.
=== output delphi: the const parameter holds its own reference here
123 103
123 123y
abc abcy
abcy
