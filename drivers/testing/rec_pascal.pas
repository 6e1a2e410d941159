{ The recording test driver of recording_driver.cpp (rec_full), written in Free Pascal: drivers
  for this contract are often Pascal, and a library from another compiler and its run-time must
  bind and behave as the C++ one does. It records every call with its arguments as they arrived,
  in the C++ recorder's log form, hands the log out through the same RECORDER_ exports, and gives
  the C++ recorder's texts and answers word for word, so that a journal recorded with either
  driver replays, matching, against the other.

  Built with -dREC_MOVED_CODES it is a driver changed on purpose: its custom characters sit at
  codes 128 to 135, so a journal recorded before the change differs first at a CustomCharIndex
  result. }
library rec_pascal;

{$mode objfpc}{$H+}
{$macro on}
{ The contract's calling convention: stdcall on 32-bit Windows, the platform's own elsewhere. }
{$ifdef windows}
  {$define CONTRACT_CALL := stdcall}
{$else}
  {$define CONTRACT_CALL := cdecl}
{$endif}
{ Arithmetic on codes wraps as the C++ recorder's casts do. }
{$rangechecks off}
{$overflowchecks off}

type
  TRows = array[0..7] of Byte;
  PRows = ^TRows;

var
  Log: AnsiString = '';
  InitResult: Byte = 1;

procedure Record_(const Line: AnsiString);
begin
  Log := Log + Line + #10;
end;

function Number(Value: Int64): AnsiString;
begin
  Str(Value, Result);
end;

{ A text as the journal writes it: quoted, each byte outside printable ASCII (and '"' and '\') as
  \xNN in capitals; a null pointer as null. }
function Quoted(Text: PAnsiChar): AnsiString;
const
  Hex: array[0..15] of AnsiChar = '0123456789ABCDEF';
var
  P: PByte;
  Length_, At: SizeInt;
begin
  if Text = nil then
    Exit('null');
  P := PByte(Text);
  Length_ := 0;
  while Text[Length_] <> #0 do
    Inc(Length_);
  { Sized once for the worst case: a driver may be handed megabytes. }
  SetLength(Result, 2 + 4 * Length_);
  Result[1] := '"';
  At := 2;
  while P^ <> 0 do
  begin
    if (P^ >= 32) and (P^ < 127) and (P^ <> Ord('"')) and (P^ <> Ord('\')) then
    begin
      Result[At] := AnsiChar(P^);
      Inc(At);
    end
    else
    begin
      Result[At] := '\';
      Result[At + 1] := 'x';
      Result[At + 2] := Hex[P^ shr 4];
      Result[At + 3] := Hex[P^ and 15];
      Inc(At, 4);
    end;
    Inc(P);
  end;
  Result[At] := '"';
  SetLength(Result, At);
end;

{ --- What the suites read ---------------------------------------------------------------- }

function RECORDER_Log: PAnsiChar; CONTRACT_CALL;
begin
  Result := PAnsiChar(Log);
end;

procedure RECORDER_Reset; CONTRACT_CALL;
begin
  Log := '';
  InitResult := 1;
end;

procedure RECORDER_SetInitResult(Value: Byte); CONTRACT_CALL;
begin
  InitResult := Value;
end;

{ --- The entry points --------------------------------------------------------------------- }

procedure DISPLAYDLL_Init(Columns, Rows: Cardinal; Parameters: PAnsiChar; Success: PByte);
  CONTRACT_CALL;
var
  Flag: Int64;
begin
  if Success <> nil then
    Flag := Success^
  else
    Flag := -1;
  Record_('Init(' + Number(Columns) + ',' + Number(Rows) + ',' + Quoted(Parameters) + ',flag=' +
    Number(Flag) + ')');
  if Success <> nil then
    Success^ := InitResult;
end;

procedure DISPLAYDLL_Write(Text: PAnsiChar); CONTRACT_CALL;
begin
  Record_('Write(' + Quoted(Text) + ')');
end;

procedure DISPLAYDLL_SetPosition(Column, Row: LongInt); CONTRACT_CALL;
begin
  Record_('SetPosition(' + Number(Column) + ',' + Number(Row) + ')');
end;

function DISPLAYDLL_DriverName: PAnsiChar; CONTRACT_CALL;
begin
  Record_('DriverName()');
  Result := 'Recorder rec_full';
end;

function DISPLAYDLL_Usage: PAnsiChar; CONTRACT_CALL;
begin
  Record_('Usage()');
  Result := 'Any text; it is only recorded';
end;

function DISPLAYDLL_DefaultParameters: PAnsiChar; CONTRACT_CALL;
begin
  Record_('DefaultParameters()');
  Result := 'rec:1';
end;

procedure DISPLAYDLL_Done; CONTRACT_CALL;
begin
  Record_('Done()');
end;

procedure DISPLAYDLL_SetBacklight(On_: Cardinal); CONTRACT_CALL;
begin
  Record_('SetBacklight(' + Number(On_) + ')');
end;

procedure DISPLAYDLL_SetContrast(Level: Cardinal); CONTRACT_CALL;
begin
  Record_('SetContrast(' + Number(Level) + ')');
end;

procedure DISPLAYDLL_SetBrightness(Level: Cardinal); CONTRACT_CALL;
begin
  Record_('SetBrightness(' + Number(Level) + ')');
end;

procedure DISPLAYDLL_CustomChar(Index: LongInt; Rows: PRows); CONTRACT_CALL;
var
  Line: AnsiString;
  I: Integer;
begin
  Line := 'CustomChar(' + Number(Index) + ',[';
  for I := 0 to 7 do
  begin
    if I > 0 then
      Line := Line + ',';
    Line := Line + Number(Rows^[I]);
  end;
  Record_(Line + '])');
end;

procedure DISPLAYDLL_ReadKey; CONTRACT_CALL;
begin
  Record_('ReadKey()');
end;

procedure DISPLAYDLL_SetGPO; CONTRACT_CALL;
begin
  Record_('SetGPO()');
end;

procedure DISPLAYDLL_SetFan; CONTRACT_CALL;
begin
  Record_('SetFan()');
end;

function DISPLAYDLL_CustomCharIndex(Index: LongInt): Byte; CONTRACT_CALL;
begin
  Record_('CustomCharIndex(' + Number(Index) + ')');
{$ifdef REC_MOVED_CODES}
  Result := Byte((127 + Index) and $FF);
{$else}
  Result := Byte((200 + Index) and $FF);
{$endif}
end;

exports
  RECORDER_Log name 'RECORDER_Log',
  RECORDER_Reset name 'RECORDER_Reset',
  RECORDER_SetInitResult name 'RECORDER_SetInitResult',
  DISPLAYDLL_Init name 'DISPLAYDLL_Init',
  DISPLAYDLL_Write name 'DISPLAYDLL_Write',
  DISPLAYDLL_SetPosition name 'DISPLAYDLL_SetPosition',
  DISPLAYDLL_DriverName name 'DISPLAYDLL_DriverName',
  DISPLAYDLL_Usage name 'DISPLAYDLL_Usage',
  DISPLAYDLL_DefaultParameters name 'DISPLAYDLL_DefaultParameters',
  DISPLAYDLL_Done name 'DISPLAYDLL_Done',
  DISPLAYDLL_SetBacklight name 'DISPLAYDLL_SetBacklight',
  DISPLAYDLL_SetContrast name 'DISPLAYDLL_SetContrast',
  DISPLAYDLL_SetBrightness name 'DISPLAYDLL_SetBrightness',
  DISPLAYDLL_CustomChar name 'DISPLAYDLL_CustomChar',
  DISPLAYDLL_ReadKey name 'DISPLAYDLL_ReadKey',
  DISPLAYDLL_SetGPO name 'DISPLAYDLL_SetGPO',
  DISPLAYDLL_SetFan name 'DISPLAYDLL_SetFan',
  DISPLAYDLL_CustomCharIndex name 'DISPLAYDLL_CustomCharIndex';

end.
