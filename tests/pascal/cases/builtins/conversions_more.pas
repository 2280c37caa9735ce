{ Conversions added for actions: the TryStrTo functions (true with the value set, false with the
  variable left alone), FloatToStrF in each format, and Format with exponents, argument indexes and
  upper-case specifiers.
  fpc-note: fpc's %e without a precision shows 17 digits (its Extended), Delphi's 15, so the cases
  give one. }
program ConversionsMore;
var
  i: Integer;
  i64: Int64;
  d: Double;
  b: Boolean;

function B2(Value: Boolean): string;
begin
  Result := BoolToStr(Value, True);
end;

begin
  i := 7;
  ShowMessage(B2(TryStrToInt('12', i)) + ' ' + IntToStr(i) + ' ' + B2(TryStrToInt('', i)) + ' ' + IntToStr(i) + ' ' + B2(TryStrToInt('$ff', i)) + ' ' + IntToStr(i) + ' ' + B2(TryStrToInt(' -5', i)) + ' ' + IntToStr(i) + ' ' + B2(TryStrToInt('1x', i)));
  i64 := 1;
  ShowMessage(B2(TryStrToInt64('3000000000', i64)) + ' ' + IntToStr(i64) + ' ' + B2(TryStrToInt64('abc', i64)) + ' ' + IntToStr(i64));
  d := 1;
  ShowMessage(B2(TryStrToFloat('2.5', d)) + ' ' + FloatToStr(d) + ' ' + B2(TryStrToFloat('x', d)) + ' ' + B2(TryStrToFloat('', d)) + ' ' + FloatToStr(d) + ' ' + B2(TryStrToFloat('-1e3', d)) + ' ' + FloatToStr(d));
  b := False;
  ShowMessage(B2(TryStrToBool('yes', b)) + ' ' + B2(TryStrToBool('TRUE', b)) + ' ' + B2(b) + ' ' + B2(TryStrToBool('0', b)) + ' ' + B2(b) + ' ' + B2(TryStrToBool('', b)));
  ShowMessage(FloatToStrF(3.14159, ffFixed, 3, 4) + '|' + FloatToStrF(3.14159, ffFixed, 15, 2) + '|' + FloatToStrF(123456.789, ffFixed, 4, 2) + '|' + FloatToStrF(-0.005, ffFixed, 15, 2) + '|' + FloatToStrF(2.5, ffFixed, 15, 0));
  ShowMessage(FloatToStrF(1234567.891, ffNumber, 15, 2) + '|' + FloatToStrF(-1234.5, ffNumber, 15, 0) + '|' + FloatToStrF(0.5, ffNumber, 15, 3) + '|' + FloatToStrF(999.999, ffNumber, 15, 2));
  ShowMessage(FloatToStrF(12345.678, ffExponent, 4, 2) + '|' + FloatToStrF(0.00012345, ffExponent, 15, 0) + '|' + FloatToStrF(-1.5, ffExponent, 3, 4) + '|' + FloatToStrF(1, ffExponent, 2, 1));
  ShowMessage(FloatToStrF(12345.678, ffGeneral, 4, 0) + '|' + FloatToStrF(0.00012345, ffGeneral, 15, 0) + '|' + FloatToStrF(1e20, ffGeneral, 15, 2) + '|' + FloatToStrF(1.5, ffGeneral, 15, 0) + '|' + FloatToStrF(123456789, ffGeneral, 5, 3));
  ShowMessage(FloatToStrF(1234.5, ffCurrency, 15, 2) + '|' + FloatToStrF(-2.25, ffCurrency, 15, 1) + '|' + FloatToStrF(0, ffCurrency, 15, 0));
  ShowMessage(FloatToStrF(0, ffFixed, 15, 2) + '|' + FloatToStrF(0, ffExponent, 15, 2) + '|' + FloatToStrF(0, ffGeneral, 15, 2) + '|' + FloatToStrF(0, ffNumber, 15, 2));
  ShowMessage(Format('%.4e|%.3e|%.2E|%.1e|%.1e|%.0e', [12345.678, 0.000123, -1.0, 0.0, 12345.0, 2.5]));
  ShowMessage(Format('%1:s %0:s %1:s|%S|%D|%X', ['a', 'b', 'up', 12, 255]));
  ShowMessage(Format('[%s][%5s][%-3s][%d]', ['', '', '', 0]));
end.
=== output
True 12 False 0 True 255 True -5 False
True 3000000000 False 0
True 2.5 False False 0 True -1000
False True True True False False
3.1416|3.14|123456.79|-0.01|3
1,234,567.89|-1,235|0.500|1,000.00
1.235E+04|1.23450000000000E-4|-1.50E+0000|1.0E+0
1.235E4|0.00012345|1E20|1.5|1.2346E8
1,234.50$|-2.3$|0$
0.00|0.00000000000000E+00|0|0.00
1.235E+004|1.23E-004|-1.0E+000|0.0E+000|1.2E+004|2.5E+000
b a b|up|12|FF
[][     ][   ][0]
