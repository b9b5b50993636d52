/*
 * Encodes query requests and runs them synchronously for the remote table. EncodeQueryPayload
 * turns the SQL text and parameters into the request bytes. Opening goes through SetActive, Open
 * and InternalOpen to RunQuery, which sends the request and blocks on FPacketArrived.
 * PacketArrived, called on a link thread, hands replies over through FPackets and FAborted under
 * FPacketLock. The replies go to a TQueryReplyAssembler, whose decoder calls back ResultHeader,
 * NewRecord and AppendRecord to fill the row store before the table opens and its fields are
 * checked.
 */
#include "client/UQTable.h"

#include <cstring>

#include "platform/Cp1251.h"
#include "platform/DataSet.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

namespace client {

using namespace platform;

// ---------------------------------------------------------------------------------------------
// Query payload

namespace {

// Writes v least significant byte first whatever the host order: 0x01020304 goes out as 04 03 02
// 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Copies the value's bytes in host order, so T alone sets the width: an int16_t gives two bytes, a
// double eight.
template <typename T>
void PutRaw(std::vector<uint8_t>& out, T v) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

void PutBytes(std::vector<uint8_t>& out, std::string_view bytes) {
  // Throws before writing anything when the length does not fit the u32 prefix.
  if (bytes.size() > UINT32_MAX) throw EDatabaseError(std::string(res::kQueryValueTooLong));
  PutU32(out, static_cast<uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutParam(std::vector<uint8_t>& out, const TParam& p) {
  const TFieldType type = p.DataType;
  // Only a non-null value needs a known parameter type; a null of any type is written as its flag
  // byte alone.
  if (!FieldTypeInfo(type).Param && !p.IsNull()) throw EDatabaseError(std::string(res::kUnknownParamType));
  if (p.IsNull()) {
    // The type code with kNullParamFlag added; no length or value follows it.
    out.push_back(static_cast<uint8_t>(type | kNullParamFlag));
    return;
  }
  out.push_back(type);
  switch (type) {
    case ftString:
    // Texts go as length-prefixed code page 1251 bytes, while blobs and graphics keep their bytes
    // unchanged.
    case ftMemo: PutBytes(out, Utf8ToCp1251(p.AsString())); break;
    case ftBlob:
    case ftGraphic: PutBytes(out, p.AsString()); break;
    case ftSmallint: PutRaw(out, static_cast<int16_t>(p.AsInteger())); break;
    case ftWord: PutRaw(out, static_cast<uint16_t>(p.AsInteger())); break;
    // A boolean travels as a 16-bit 1 or 0.
    case ftBoolean: PutRaw(out, static_cast<uint16_t>(p.AsBoolean() ? 1 : 0)); break;
    case ftInteger:
    case ftAutoInc: PutRaw(out, p.AsInteger()); break;
    case ftFloat:
    case ftCurrency: PutRaw(out, p.AsFloat()); break;
    // Date and time are the two parts of the timestamp; a datetime is the whole timestamp in
    // milliseconds.
    case ftDate: PutRaw(out, DateTimeToTimeStamp(p.AsDateTime()).Date); break;
    case ftTime: PutRaw(out, DateTimeToTimeStamp(p.AsDateTime()).Time); break;
    case ftDateTime: PutRaw(out, TimeStampToMSecs(DateTimeToTimeStamp(p.AsDateTime()))); break;
    default: break;
  }
}

}  // namespace

std::vector<uint8_t> EncodeQueryPayload(std::string_view sqlText, const TParams& params) {
  const std::string sql = Utf8ToCp1251(sqlText);
  std::vector<uint8_t> out;
  // Sets capacity only: 4 bytes for the length word plus a guess of 16 per parameter. The vector
  // grows past it when needed.
  out.reserve(4 + sql.size() + 16 * static_cast<size_t>(params.Count()));
  PutBytes(out, sql);
  for (int i = 0; i < params.Count(); ++i) PutParam(out, params[i]);
  return out;
}

// ---------------------------------------------------------------------------------------------
// TQTable: properties

TQTable::TQTable(std::string name) : TQMemTable(std::move(name)) {}

// Detaching after the close removes this table from the command's users, so the command never
// calls back into a destroyed table.
TQTable::~TQTable() {
  if (Active()) Close();
  SetQDBCommand(nullptr);
}

void TQTable::SetQDBCommand(TQDBCommand* command) {
  if (FQDBCommand == command) return;
  if (FQDBCommand) FQDBCommand->RemoveUser(this);
  FQDBCommand = command;
  // Registering lets the command clear FQDBCommand through CommandDestroyed when the command is
  // destroyed first.
  if (command) command->AddUser(this);
}

void TQTable::CommandDestroyed(TQDBCommand* command) {
  if (FQDBCommand == command) FQDBCommand = nullptr;
}

std::string TQTable::SQLText() const {
  std::string text;
  for (const std::string& line : FSQL) {
    text += line;
    // Every line gets CR LF, the last one too: ["a", "b"] becomes "a\r\nb\r\n", and no lines give
    // "".
    text += "\r\n";
  }
  return text;
}

void TQTable::SetSQL(const std::vector<std::string>& lines) {
  // Closes even when the text is unchanged; params are rebuilt only for a different text, so the
  // same text keeps their values.
  if (Active()) Close();
  if (lines == FSQL) return;
  FSQL = lines;
  RebuildParams();
}

void TQTable::SetSQL(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF is one break, and a lone CR or LF is one each: "a\r\r\nb" gives "a", "", "b". A final
    // break adds no empty line, so "a\n" gives just "a".
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  SetSQL(lines);
}

void TQTable::RebuildParams() { FParams.ParseSQL(SQLText(), true); }

// ---------------------------------------------------------------------------------------------
// TQTable: opening

void TQTable::SetActive(bool value) {
  if (!value) {
    TDataSet::SetActive(false);
    return;
  }
  if (Active()) return;
  try {
    // EQueryStaysClosed is swallowed so the table just stays closed; every other error from the
    // open propagates.
    TDataSet::SetActive(true);
  } catch (const EQueryStaysClosed&) {
    // Closed without an error; LastQueryEnd() tells why.
  }
}

void TQTable::ExecSQL() {
  if (OnBeforeExecSQL) OnBeforeExecSQL(*this);
  if (Active()) return;
  Open();
  // NoResult is accepted here, since a statement without a result set is a normal exec. Only ends
  // where nothing was sent or no answer came raise.
  if (FLastEnd == TQueryEnd::NotSent) throw EDatabaseError(std::string(res::kExecNotSent));
  if (FLastEnd == TQueryEnd::Aborted) throw EDatabaseError(std::string(res::kExecNoAnswer));
}

void TQTable::InternalOpen() {
  // The framework calls this inside Open: the rows are loaded first, then the table opens on them.
  RunQuery();
  TQMemTable::InternalOpen();
  // Runs after the rows are loaded and the table is open, against the column definitions that
  // ResultHeader built.
  const std::string detail = FieldMismatch();
  if (!detail.empty()) throw EDatabaseError("TQTable.CheckValidFields (" + Name() + "): " + detail);
}

void TQTable::PacketArrived(PQPacket packet) {
  {
    std::lock_guard lock(FPacketLock);
    // A null packet marks the query released; the flag wakes the wait in RunQuery when no reply
    // will come.
    if (packet) FPackets.push_back(std::move(packet));
    else FAborted = true;
  }
  FPacketArrived.notify_all();
}

void TQTable::RunQuery() {
  // Reset first so a throw before the send leaves None rather than the previous query's end.
  FLastEnd = TQueryEnd::None;
  TQDBCommand* command = FQDBCommand;
  TQClient* client = command ? command->QClient() : nullptr;
  if (!client || !client->Active()) {
    FLastEnd = TQueryEnd::NotSent;
    throw EQueryStaysClosed("TQTable.SetActive: the statement was not sent");
  }
  // Encoded before anything is cleared or locked, so an encoding error leaves the table and the
  // command as they were.
  const std::vector<uint8_t> payload = EncodeQueryPayload(SQLText(), FParams);

  // Whatever a failed load left behind goes before new rows come in.
  InternalClose();

  // The command's query lock is held until the last reply is read, so a command runs one table's
  // query at a time.
  std::lock_guard queryLock(command->QueryLock());
  {
    std::lock_guard lock(FPacketLock);
    // Leftovers are dropped before BeginQuery routes replies here.
    FPackets.clear();
    FAborted = false;
  }
  // Declared after queryLock, so its destructor runs first. EndQuery and the final clear happen on
  // every exit, throws included, while the query lock is still held.
  struct Release {
    TQTable& table;
    TQDBCommand& command;
    ~Release() {
      command.EndQuery();
      // Replies the query left unread (parts passed over, late answers) never reach the next one.
      std::lock_guard lock(table.FPacketLock);
      table.FPackets.clear();
      table.FAborted = false;
    }
  } release{*this, *command};
  const uint64_t serial = command->BeginQuery(this);

  PQPacket request = client->BuildPacket(pkQuery, payload.data(), static_cast<uint32_t>(payload.size()));
  PushRoute(*request, command->Reference());
  if (command->OnBeforePost) command->OnBeforePost();
  // Refused by the client if a drop released the query meanwhile: a statement the caller is told
  // got no answer must not run later on a new connection.
  client->PostPacket(std::move(request), serial);

  // The assembler feeds its decoder, which writes rows into this table through the IResultSink
  // methods.
  TQueryReplyAssembler replies(*this);
  std::vector<PQPacket> arrived;
  bool aborted = false;
  while (!replies.Ended() && !aborted) {
    {
      std::unique_lock lock(FPacketLock);
      // Wakes for a batch of replies or for the abort flag. The swap takes the whole batch, so the
      // lock is not held while decoding.
      FPacketArrived.wait(lock, [this] { return !FPackets.empty() || FAborted; });
      arrived.swap(FPackets);
      aborted = FAborted;
    }
    for (PQPacket& packet : arrived) {
      // Once the query has ended, the rest of the batch is dropped.
      if (replies.Arrived(std::move(packet))) break;
    }
    arrived.clear();
  }

  // Ended() is asked first, so an abort in the same batch as the ending reply does not hide that
  // reply's end.
  FLastEnd = replies.Ended() ? replies.End() : TQueryEnd::Aborted;
  switch (FLastEnd) {
    case TQueryEnd::Rows: return;
    // NoResult and Aborted throw EQueryStaysClosed, which SetActive swallows; every other end
    // raises the assembler's message.
    case TQueryEnd::NoResult: throw EQueryStaysClosed("TQTable.SetActive: the statement returned no result set");
    case TQueryEnd::Aborted: throw EQueryStaysClosed("TQTable.SetActive: the query was aborted");
    default: throw EDatabaseError(replies.Message());
  }
}

void TQTable::ResultHeader(const std::vector<TResultColumn>& columns, const std::vector<size_t>& offsets,
                           size_t recordSize) {
  FieldDefs().Clear();
  FFieldDefs.clear();
  for (const TResultColumn& c : columns) {
    FieldDefs().Add(c.Name, c.DataType, c.Size);
    TMemFieldDef d;
    d.Name = c.Name;
    d.DataType = c.DataType;
    d.Size = c.Size;
    d.FieldKind = fkData;
    FFieldDefs.push_back(std::move(d));
  }
  // Calculated fields live only in record buffers; they keep their own column entries.
  for (int i = 0; i < FieldCount(); ++i) {
    TField& f = Fields(i);
    // Calculated fields go after the data columns, so data column i stays at FFieldDefs[i], which
    // the offset check below relies on.
    if (f.Calculated()) FFieldDefs.push_back(TMemFieldDef::Of(f, fkCalculated));
  }
  CalcFieldOffset();
  // The decoder writes records in the table's own layout; both must agree to the byte.
  bool same = FDataSize == recordSize;
  for (size_t i = 0; same && i < columns.size(); ++i) same = FFieldDefs[i].Offset == offsets[i];
  // The throw refuses the header, so no record is written in a layout the table does not use.
  if (!same) throw EDatabaseError(std::string(res::kResultLayoutMismatch));
}

std::unique_ptr<TQTable> NewQuery(TQDBCommand& command, std::string_view sql) {
  auto table = std::make_unique<TQTable>();
  table->SetQDBCommand(&command);
  table->SetSQL(sql);
  return table;
}

void OpenQuery(TQTable& table) {
  table.Open();
  if (table.Active()) return;
  // Open left the table closed without an error, so the recorded end says why. NoResult and any
  // other end fall to the no-result text.
  switch (table.LastQueryEnd()) {
    case TQueryEnd::NotSent: throw EDatabaseError(std::string(res::kQueryNotSent));
    case TQueryEnd::Aborted: throw EDatabaseError(std::string(res::kQueryAborted));
    default: throw EDatabaseError(std::string(res::kQueryNoResult));
  }
}

// ---------------------------------------------------------------------------------------------
// TQTable: field check

std::string TQTable::FieldMismatch() const {
  for (int i = 0; i < FieldCount(); ++i) {
    const TField& f = Fields(i);
    const TMemFieldDef* column = nullptr;
    // Takes the first definition whose name matches, by linear search; a field with no column is
    // reported as extra.
    for (const TMemFieldDef& d : FFieldDefs) {
      if (SameFieldName(d.Name, f.FieldName())) {
        column = &d;
        break;
      }
    }
    if (!column) return Format(res::kExtraField, {f.Name()});
    if (!FieldTypesMatch(f.DataType(), column->DataType))
      return Format(res::kColumnTypeMismatch, {column->Name});
    // A field size of 0 accepts any column size.
    if (f.Size() != 0 && f.Size() != column->Size)
      return Format(res::kColumnSizeMismatch, {column->Name});
    if (f.Required() != column->Required)
      return Format(res::kColumnRequiredMismatch, {column->Name});
  }
  return {};
}

void TQTable::CheckValidFields() {
  const std::string detail = FieldMismatch();
  if (detail.empty()) return;
  // Closed before raising so a table whose fields disagree with the columns is not left open.
  Close();
  throw EDatabaseError("TQTable.CheckValidFields (" + Name() + "): " + detail);
}

}  // namespace client
