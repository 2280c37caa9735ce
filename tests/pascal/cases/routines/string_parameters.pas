{ Strings built through parameters of each kind: a var parameter appended to in a long loop, a value
  parameter that changes only its own copy, out parameters (their strings empty on entry, other parts
  kept), a string field of a record passed by var, an element of a var open array, a global appended
  to inside a routine, and a function result built up with Exit in the middle. Long texts are
  checked by length and a digest. }
program StringParameters;
type
  TPair = record
    Name: string;
    Size: Integer;
  end;
  TLog = record
    Text: string;
    Lines: Integer;
  end;
var
  pair: TPair;
  s, g: string;
  log: TLog;
  cells: array[0..2] of string;
  i: Integer;

function Digest(const Text: string): Int64;
var
  k: Integer;
begin
  Result := 0;
  for k := 1 to Length(Text) do
    Result := (Result * 31 + Ord(Text[k]) * (k mod 7 + 1)) mod 1000000007;
end;

procedure AddLine(var Log: string; const Line: string);
begin
  Log := Log + Line + #13#10;
end;

procedure Local(S: string);
begin
  S := S + '-changed';
  ShowMessage(S);
end;

procedure Make(out S: string);
begin
  S := S + 'made';
end;

procedure Fresh(out P: TPair);
begin
  P.Name := P.Name + 'fresh';
  P.Size := P.Size + 1;
end;

procedure Note(var L: TLog; const Line: string);
begin
  L.Text := L.Text + IntToStr(L.Lines) + '=' + Line + ';';
  Inc(L.Lines);
end;

procedure Mark(var Cells: array of string; Index: Integer);
begin
  Cells[Index] := Cells[Index] + '*' + IntToStr(Index);
end;

procedure AddGlobal(const Piece: string);
begin
  g := g + Piece + ',';
end;

function Csv(Count: Integer): string;
var
  k: Integer;
begin
  Result := '';
  for k := 1 to Count do
  begin
    if k > 3000 then
      Exit;
    Result := Result + '"' + IntToStr(k) + '"';
    if k < Count then
      Result := Result + ',';
  end;
end;

begin
  s := '';
  for i := 1 to 5000 do
    AddLine(s, 'line ' + IntToStr(i));
  ShowMessage(IntToStr(Length(s)) + ' ' + IntToStr(Digest(s)));
  s := 'original';
  Local(s);
  ShowMessage(s);
  s := 'old';
  Make(s);
  ShowMessage(s);
  pair.Name := 'old';
  pair.Size := 4;
  Fresh(pair);
  ShowMessage(pair.Name + ' ' + IntToStr(pair.Size));
  log.Text := 'kept';
  log.Lines := 5;
  log.Text := '';
  log.Lines := 0;
  for i := 1 to 2000 do
    Note(log, Chr(Ord('a') + i mod 26));
  ShowMessage(IntToStr(log.Lines) + ' ' + IntToStr(Length(log.Text)) + ' ' + IntToStr(Digest(log.Text)));
  for i := 0 to 2 do
    cells[i] := '';
  for i := 1 to 9 do
    Mark(cells, i mod 3);
  ShowMessage(cells[0] + ' ' + cells[1] + ' ' + cells[2]);
  g := '';
  for i := 1 to 4000 do
    AddGlobal(IntToStr(i * i));
  ShowMessage(IntToStr(Length(g)) + ' ' + IntToStr(Digest(g)));
  ShowMessage(Csv(5));
  s := Csv(10000);
  ShowMessage(IntToStr(Length(s)) + ' ' + IntToStr(Digest(s)));
end.
=== output
53893 148898049
original-changed
original
made
fresh 5
2000 12890 531934821
*0*0*0 *1*1*1 *2*2*2
31381 259302868
"1","2","3","4","5"
19893 365443548
