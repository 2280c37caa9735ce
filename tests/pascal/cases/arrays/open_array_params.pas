{ Open array parameters of each kind: a value parameter is the routine's own copy and may be changed
  without touching the caller's array; a var parameter changes the caller's; a const one is only read.
  Arguments come from static and dynamic arrays, array constructors and other open arrays, with
  managed elements (strings, records holding strings) whose copies must not disturb the originals. }
program OpenArrayParams;
type
  TItem = record
    Name: string;
    Size: Integer;
  end;
var
  fixed: array[1..3] of Integer;
  dyn: array of Integer;
  names: array of string;
  items: array[0..1] of TItem;
  i: Integer;

function Listed(const Values: array of Integer): string;
var
  k: Integer;
begin
  Result := '';
  for k := Low(Values) to High(Values) do
    Result := Result + IntToStr(Values[k]) + ' ';
  Result := Result + '(' + IntToStr(Length(Values)) + ')';
end;

procedure Fill(Values: array of Integer);
var
  k: Integer;
begin
  for k := 0 to High(Values) do
    Values[k] := Values[k] * 10 + k;
  Values[0] := 99;
  Inc(Values[High(Values)]);
  ShowMessage('inside ' + Listed(Values));
end;

procedure FillVar(var Values: array of Integer);
var
  k: Integer;
begin
  for k := 0 to High(Values) do
    Values[k] := Values[k] + 100;
end;

procedure Passed(Values: array of Integer);
begin
  FillVar(Values);
  ShowMessage('passed on ' + Listed(Values));
end;

procedure Renamed(Names: array of string);
var
  k: Integer;
begin
  for k := 0 to High(Names) do
    Names[k] := Names[k] + '!';
  Names[0] := Names[0] + Names[0];
  ShowMessage(Names[0] + ' ' + Names[High(Names)]);
end;

procedure Grown(Items: array of TItem);
begin
  Items[0].Name := Items[0].Name + '+';
  Items[1].Size := Items[1].Size * 2;
  ShowMessage(Items[0].Name + ' ' + IntToStr(Items[1].Size));
end;

procedure Nested(Values: array of Integer);
  procedure Change;
  begin
    Values[0] := -1;
  end;
begin
  Change;
  ShowMessage('nested ' + Listed(Values));
end;

function Total(Values: array of Integer): Integer;
var
  k: Integer;
begin
  Result := 0;
  for k := 0 to High(Values) do
    Result := Result + Values[k];
end;

begin
  fixed[1] := 1;
  fixed[2] := 2;
  fixed[3] := 3;
  Fill(fixed);
  ShowMessage('caller ' + Listed(fixed));
  SetLength(dyn, 2);
  dyn[0] := 5;
  dyn[1] := 6;
  Fill(dyn);
  ShowMessage('caller ' + Listed(dyn));
  Fill([7, 8, 9, 10]);
  FillVar(fixed);
  FillVar(dyn);
  ShowMessage('var ' + Listed(fixed) + ' ' + Listed(dyn));
  Passed(dyn);
  ShowMessage('caller ' + Listed(dyn));
  SetLength(names, 2);
  names[0] := 'ab';
  names[1] := 'cd';
  Renamed(names);
  ShowMessage(names[0] + ' ' + names[1]);
  Renamed(['x']);
  items[0].Name := 'one';
  items[0].Size := 1;
  items[1].Name := 'two';
  items[1].Size := 2;
  Grown(items);
  ShowMessage(items[0].Name + ' ' + IntToStr(items[1].Size));
  Nested(dyn);
  ShowMessage('caller ' + Listed(dyn));
  SetLength(dyn, 0);
  Passed(dyn);
  ShowMessage(IntToStr(Total(fixed)) + ' ' + IntToStr(Total([])) + ' ' + Listed([]));
  for i := 1 to 3 do
    Fill(fixed);
  ShowMessage('caller ' + Listed(fixed));
end.
=== output
inside 99 21 33 (3)
caller 1 2 3 (3)
inside 99 62 (2)
caller 5 6 (2)
inside 99 81 92 104 (4)
var 101 102 103 (3) 105 106 (2)
passed on 205 206 (2)
caller 105 106 (2)
ab!ab! cd!
ab cd
x!x! x!x!
one+ 4
one 2
nested -1 106 (2)
caller 105 106 (2)
passed on (0)
306 0 (0)
inside 99 1021 1033 (3)
inside 99 1021 1033 (3)
inside 99 1021 1033 (3)
caller 101 102 103 (3)
