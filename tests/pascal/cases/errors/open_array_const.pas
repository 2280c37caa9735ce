{ A const open array is only read: its elements cannot be assigned, changed by Inc or passed on as a
  var open array. }
program OpenArrayConst;

procedure Change(var Values: array of Integer);
begin
  Values[0] := 1;
end;

procedure Fixed(const Values: array of Integer);
begin
  Values[0] := 1;
  Inc(Values[1]);
  Change(Values);
end;

procedure Whole(Values: array of Integer);
begin
  Values := nil;
end;

begin
  Fixed([1, 2]);
  Whole([1]);
end.
=== messages
[Error] (12:3): Left side cannot be assigned to
[Error] (13:7): Left side cannot be assigned to
[Error] (14:10): Left side cannot be assigned to
[Error] (19:3): Left side cannot be assigned to
