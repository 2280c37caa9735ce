{ Texts built piece by piece: appending chains whose first piece is the target, the target read again
  by a later piece, shared texts that must stay as they were, var parameters, record fields and array
  elements as targets, and calls among the pieces that change the target. Long texts are checked by
  length and a digest of their characters. }
program Building;
type
  TLine = record
    Text: string;
    Count: Integer;
  end;
var
  s, t, u: string;
  i, n: Integer;
  c: Char;
  line: TLine;
  lines: array[1..3] of string;
  dyn: array of string;
  g: string;

function Digest(const Text: string): Int64;
var
  k: Integer;
begin
  Result := 0;
  for k := 1 to Length(Text) do
    Result := (Result * 31 + Ord(Text[k]) * (k mod 7 + 1)) mod 1000000007;
end;

procedure Show(const Name, Text: string);
begin
  ShowMessage(Name + ' ' + IntToStr(Length(Text)) + ' ' + IntToStr(Digest(Text)));
end;

function ChangeG: string;
begin
  g := 'zz';
  Result := 'y';
end;

procedure AppendTwice(var Target: string; const Source: string);
begin
  Target := Target + '-' + Source + Target;
end;

procedure AppendValue(var Target: string; Source: string);
begin
  Target := Target + Source + 'q';
end;

function Joined(Count: Integer): string;
var
  k: Integer;
begin
  Result := '';
  for k := 1 to Count do
    Result := Result + IntToStr(k) + ',';
end;

procedure Outer;
var
  text: string;
  procedure Add(const Piece: string);
  begin
    text := text + Piece + '|';
  end;
begin
  text := '';
  Add('a');
  Add('');
  Add('bc');
  ShowMessage(text);
end;

begin
  s := '';
  for i := 1 to 20000 do
    s := s + IntToStr(i) + ';';
  Show('numbers', s);
  s := '';
  for i := 1 to 30000 do
    s := s + 'a' + 'b';
  Show('pairs', s);
  s := '';
  c := 'x';
  for i := 1 to 10000 do
  begin
    c := Chr(Ord('a') + i mod 26);
    s := s + c + c + '';
  end;
  Show('chars', s);
  Show('joined', Joined(5000));

  s := 'ab';
  s := s + s;
  ShowMessage(s);
  s := 'ab';
  s := s + s + s;
  ShowMessage(s);
  s := 'ab';
  s := s + 'x' + s;
  ShowMessage(s);
  s := 'ab';
  s := s + ('x' + s) + 'y';
  ShowMessage(s);
  s := 'ab';
  s := 'x' + s + s;
  ShowMessage(s);

  s := 'shared';
  t := s;
  s := s + '1' + '2';
  u := t;
  t := t + '!';
  ShowMessage(s + ' ' + t + ' ' + u);

  s := 'ab';
  AppendTwice(s, s);
  ShowMessage(s);
  s := 'ab';
  AppendValue(s, s);
  ShowMessage(s);

  g := 'a';
  g := g + ChangeG;
  ShowMessage(g);
  g := 'a';
  g := g + 'x' + ChangeG;
  ShowMessage(g);
  g := 'a';
  g := ChangeG + g;
  ShowMessage(g);
  g := 'a';
  g := g + ChangeG + g;
  ShowMessage(g);

  line.Text := '';
  line.Count := 0;
  for i := 1 to 3000 do
  begin
    line.Text := line.Text + IntToStr(i mod 10) + ' ';
    Inc(line.Count);
  end;
  Show('field', line.Text);

  for i := 1 to 3 do
    lines[i] := '';
  n := 0;
  for i := 1 to 3000 do
  begin
    n := i mod 3 + 1;
    lines[n] := lines[n] + Chr(Ord('A') + n) + IntToStr(i);
  end;
  lines[1] := lines[1] + '.';
  Show('lines', lines[1] + lines[2] + lines[3]);

  SetLength(dyn, 2);
  dyn[0] := 'p';
  dyn[1] := 'q';
  n := 0;
  dyn[n] := dyn[n] + 'r' + dyn[n];
  dyn[1] := dyn[1] + dyn[0] + dyn[1];
  ShowMessage(dyn[0] + ' ' + dyn[1]);
  t := dyn[0];
  dyn[0] := dyn[0] + '+';
  ShowMessage(t + ' ' + dyn[0]);
  Outer;
end.
=== output
numbers 108894 298959043
pairs 60000 153594645
chars 20000 469046793
joined 23893 974719104
abab
ababab
abxab
abxaby
xabab
shared12 shared! shared
ab-abab
ababq
zzy
axy
yzz
ayzz
field 6000 900967456
lines 13894 335787181
prp qprpq
prp prp+
a||bc|
