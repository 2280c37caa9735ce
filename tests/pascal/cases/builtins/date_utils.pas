{ DateUtils and the calendar routines of SysUtils: leap years and month lengths, the parts of a date,
  day numbers, spans in whole units, adding months (the day kept or cut to a shorter month), years,
  weeks and smaller units, encoding and decoding with times, and Unix time. }
program DateUtilsRoutines;
var
  d, t: TDateTime;
  y, m, dd, h, n, s, ms: Word;

function Stamp(Value: TDateTime): string;
begin
  Result := FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', Value);
end;

begin
  ShowMessage(BoolToStr(IsLeapYear(2024), True) + ' ' + BoolToStr(IsLeapYear(1900), True) + ' ' + BoolToStr(IsLeapYear(2000), True) + ' ' + BoolToStr(IsLeapYear(2023), True));
  ShowMessage(IntToStr(DaysInAMonth(2024, 2)) + ' ' + IntToStr(DaysInAMonth(2023, 2)) + ' ' + IntToStr(DaysInAMonth(2023, 12)) + ' ' + IntToStr(DaysInMonth(EncodeDate(2023, 4, 10))));
  d := EncodeDateTime(2024, 2, 29, 13, 45, 30, 250);
  ShowMessage(Stamp(d));
  ShowMessage(IntToStr(YearOf(d)) + ' ' + IntToStr(MonthOf(d)) + ' ' + IntToStr(DayOf(d)) + ' ' + IntToStr(HourOf(d)) + ' ' + IntToStr(MinuteOf(d)) + ' ' + IntToStr(SecondOf(d)) + ' ' + IntToStr(MilliSecondOf(d)));
  ShowMessage(IntToStr(DayOfWeek(d)) + ' ' + IntToStr(DayOfTheWeek(d)) + ' ' + IntToStr(DayOfTheWeek(EncodeDate(2024, 3, 3))) + ' ' + IntToStr(DayOfTheYear(d)) + ' ' + IntToStr(DayOfTheYear(EncodeDate(2023, 12, 31))));
  ShowMessage(Stamp(DateOf(d)) + ' ' + FormatDateTime('hh:nn:ss.zzz', TimeOf(d)));
  DecodeDateTime(d, y, m, dd, h, n, s, ms);
  ShowMessage(IntToStr(y) + '/' + IntToStr(m) + '/' + IntToStr(dd) + ' ' + IntToStr(h) + ':' + IntToStr(n) + ':' + IntToStr(s) + '.' + IntToStr(ms));
  t := EncodeDateTime(2024, 3, 2, 12, 0, 0, 0);
  ShowMessage(IntToStr(DaysBetween(d, t)) + ' ' + IntToStr(DaysBetween(t, d)) + ' ' + IntToStr(HoursBetween(d, t)) + ' ' + IntToStr(MinutesBetween(d, t)) + ' ' + IntToStr(SecondsBetween(t, d)));
  ShowMessage(IntToStr(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 2))) + ' ' + IntToStr(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1) + 0.9999)) + ' ' + IntToStr(HoursBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1) + 1/24)));
  ShowMessage(Stamp(IncMonth(d)) + ' | ' + Stamp(IncMonth(EncodeDate(2024, 1, 31), 1)) + ' | ' + Stamp(IncMonth(EncodeDate(2024, 3, 31), -1)) + ' | ' + Stamp(IncMonth(EncodeDate(2023, 11, 15), 14)));
  ShowMessage(Stamp(IncYear(d)) + ' | ' + Stamp(IncYear(d, -4)) + ' | ' + Stamp(IncWeek(d, 2)) + ' | ' + Stamp(IncDay(d, -60)));
  ShowMessage(Stamp(IncHour(d, 11)) + ' | ' + Stamp(IncMinute(d, -46)) + ' | ' + Stamp(IncSecond(d, 3600 * 24)) + ' | ' + Stamp(IncMilliSecond(d, 750)));
  ShowMessage(BoolToStr(TryEncodeDate(2023, 2, 29, t), True) + ' ' + BoolToStr(TryEncodeDate(2024, 2, 29, t), True) + ' ' + Stamp(t) + ' ' + BoolToStr(TryEncodeDate(2024, 13, 1, t), True));
  ShowMessage(IntToStr(DateTimeToUnix(EncodeDateTime(2024, 1, 1, 0, 0, 0, 0))) + ' ' + IntToStr(DateTimeToUnix(d)) + ' ' + IntToStr(DateTimeToUnix(EncodeDate(1970, 1, 1))) + ' ' + IntToStr(DateTimeToUnix(EncodeDate(1960, 6, 1))));
  ShowMessage(Stamp(UnixToDateTime(1700000000)) + ' | ' + Stamp(UnixToDateTime(0)) + ' | ' + Stamp(UnixToDateTime(-86400)));
end.
=== output
True False True False
29 28 31 30
2024-02-29 13:45:30.250
2024 2 29 13 45 30 250
5 4 7 60 365
2024-02-29 00:00:00.000 13:45:30.250
2024/2/29 13:45:30.250
1 1 46 2774 166469
1 0 1
2024-03-29 13:45:30.250 | 2024-02-29 00:00:00.000 | 2024-02-29 00:00:00.000 | 2025-01-15 00:00:00.000
2025-02-28 13:45:30.250 | 2020-02-29 13:45:30.250 | 2024-03-14 13:45:30.250 | 2023-12-31 13:45:30.250
2024-03-01 00:45:30.250 | 2024-02-29 12:59:30.250 | 2024-03-01 13:45:30.250 | 2024-02-29 13:45:31.000
False True 2024-02-29 00:00:00.000 False
1704067200 1709214330 0 -302486400
2023-11-14 22:13:20.000 | 1970-01-01 00:00:00.000 | 1969-12-31 00:00:00.000
