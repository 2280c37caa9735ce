{ The native reference for string building, built by run.sh with fpc -O2. Arguments: the pattern
  (1 to 4, as in engine_bench.cpp), the number of steps and the number of rounds. Prints the best
  round's time in microseconds and the length of what was built. }
program ConcatBench;
{$mode delphi}{$H+}
uses SysUtils, BaseUnix, Unix;

function Micros: Int64;
var tv: TTimeVal;
begin
  fpgettimeofday(@tv, nil);
  Result := Int64(tv.tv_sec) * 1000000 + tv.tv_usec;
end;

function Build(Pattern, Steps: Integer): Int64;
var
  s, t, piece: string;
  i: Integer;
begin
  piece := 'abcdefghij';
  s := '';
  Result := 0;
  case Pattern of
    1: for i := 1 to Steps do s := s + piece;
    2: for i := 1 to Steps do s := s + IntToStr(i) + ';';
    3: for i := 1 to Steps do s := s + 'a' + 'b';
    4: for i := 1 to Steps do
       begin
         t := '<td>' + IntToStr(i) + '</td>' + piece;
         Result := Result + Length(t);
       end;
  end;
  Result := Result + Length(s);
end;

var
  pattern, steps, rounds, round: Integer;
  start, best, took, built: Int64;
begin
  pattern := StrToInt(ParamStr(1));
  steps := StrToInt(ParamStr(2));
  rounds := StrToInt(ParamStr(3));
  best := High(Int64);
  built := 0;
  for round := 1 to rounds do
  begin
    start := Micros;
    built := Build(pattern, steps);
    took := Micros - start;
    if took < best then best := took;
  end;
  WriteLn(best, ' ', built);
end.
