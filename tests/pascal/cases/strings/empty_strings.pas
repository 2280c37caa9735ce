{ The empty string through every string routine, conversion, path and file routine and string list
  member: results are empty or neutral, never a crash (an empty string has no characters at all). }
program EmptyStrings;
var
  e, s: string;
  l: TStringList;
  ex: Exception;

function B(Value: Boolean): string;
begin
  Result := BoolToStr(Value, True);
end;

function Q(const Value: string): string;
begin
  Result := '[' + Value + ']';
end;

begin
  e := '';
  ShowMessage(IntToStr(Length(e)) + ' ' + IntToStr(Pos(e, e)) + ' ' + IntToStr(Pos(e, 'abc')) + ' ' + IntToStr(Pos('a', e)) + ' ' + IntToStr(PosEx(e, e, 1)) + ' ' + IntToStr(PosEx('a', e, 1)));
  s := e;
  Delete(s, 1, 1);
  Insert(e, s, 1);
  ShowMessage(Q(s) + Q(Copy(e, 1, 5)) + Q(Copy(e, 0, 0)) + Q(e + e) + Q(Concat(e, e)));
  s := 'abc';
  Insert(e, s, 2);
  Delete(s, 5, 1);
  ShowMessage(Q(s));
  ShowMessage(Q(Trim(e)) + Q(TrimLeft(e)) + Q(TrimRight(e)) + Q(Trim('   ')) + Q(UpperCase(e)) + Q(LowerCase(e)) + Q(AnsiUpperCase(e)) + Q(AnsiLowerCase(e)));
  ShowMessage(Q(StringReplace(e, e, 'x', [rfReplaceAll])) + Q(StringReplace(e, 'a', 'x', [])) + Q(StringReplace('abc', 'b', e, [rfReplaceAll, rfIgnoreCase])));
  ShowMessage(IntToStr(CompareStr(e, e)) + ' ' + IntToStr(Ord(CompareStr(e, 'a') < 0)) + ' ' + IntToStr(CompareText(e, e)) + ' ' + B(SameText(e, e)) + ' ' + IntToStr(AnsiCompareText(e, e)) + ' ' + B(AnsiSameText(e, 'a')));
  ShowMessage(QuotedStr(e) + Q(StringOfChar('x', 0)) + Q(LeftStr(e, 3)) + Q(RightStr(e, 3)) + Q(LeftStr('abc', 0)) + Q(MidStr(e, 1, 2)) + Q(DupeString(e, 5)) + Q(ReverseString(e)));
  SetLength(s, 0);
  ShowMessage(Q(s) + Q(IntToStr(0)) + Q(IntToHex(0, 0)) + ' ' + IntToStr(StrToIntDef(e, -1)) + ' ' + IntToStr(StrToInt64Def(e, -2)) + ' ' + FloatToStr(StrToFloatDef(e, 1.5)));
  ShowMessage(Q(Format(e, [])) + Q(Format('%s', [e])) + Q(Format('%s%s', [e, e])) + Q(FormatFloat(e, 0)));
  ShowMessage(Q(ExtractFileName(e)) + Q(ExtractFilePath(e)) + Q(ExtractFileDir(e)) + Q(ExtractFileExt(e)) + Q(ChangeFileExt(e, e)) + Q(ChangeFileExt(e, '.txt')) + Q(ExcludeTrailingPathDelimiter(e)) + Q(IncludeTrailingPathDelimiter(e)));
  ShowMessage(B(FileExists(e)) + ' ' + B(DirectoryExists(e)) + ' ' + B(DeleteFile(e)) + ' ' + B(RenameFile(e, e)) + ' ' + Q(GetEnvironmentVariable(e)));
  l := TStringList.Create;
  try
    l.Add(e);
    l.Add(e);
    ShowMessage(IntToStr(l.Count) + ' ' + IntToStr(l.IndexOf(e)) + Q(l[0]) + Q(l.CommaText) + Q(l.Values[e]));
    l.SaveToFile('empty.txt');
    l.Text := e;
    ShowMessage(IntToStr(l.Count) + Q(l.Text) + Q(l.CommaText));
    l.CommaText := e;
    l.DelimitedText := e;
    l.SaveToFile('nothing.txt');
    l.LoadFromFile('nothing.txt');
    ShowMessage(IntToStr(l.Count) + ' ' + B(FileExists('nothing.txt')));
    l.LoadFromFile('empty.txt');
    ShowMessage(IntToStr(l.Count) + Q(l[1]));
  finally
    l.Free;
  end;
  ex := Exception.Create(e);
  ShowMessage(Q(ex.Message));
  ex.Free;
  try
    raise Exception.Create(e);
  except
    on X: Exception do ShowMessage('caught' + Q(X.Message));
  end;
  try
    ShowMessage(B(StrToBool(e)));
  except
    on X: EConvertError do ShowMessage('not a Boolean');
  end;
  try
    ShowMessage(IntToStr(StrToInt(e)));
  except
    on X: EConvertError do ShowMessage('not an Integer');
  end;
  ShowMessage(e);
end.
=== output
0 0 0 0 0 0
[][][][][]
[abc]
[][][][][][][][]
[][][ac]
0 1 0 True 0 False
''[][][][][][][]
[][0][0] -1 -2 1.5
[][][][0]
[][][][][][.txt][][/]
False False False False []
2 0[][,][]
0[][]
0 True
2[]
[]
caught[]
not a Boolean
not an Integer

