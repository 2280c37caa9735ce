{ FormatDateTime with an empty pattern shows the date, and the time unless it is midnight, as "c"
  does; dates print as ISO 8601 whatever the locale. }
program EmptyDateFormat;
begin
  ShowMessage('[' + FormatDateTime('', EncodeDate(2024, 5, 6)) + ']');
  ShowMessage('[' + FormatDateTime('', EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 0)) + ']');
end.
=== output delphi: dates print as ISO 8601 here, in the locale's form in Delphi and Free Pascal
[2024-05-06]
[2024-05-06 07:08:09]
