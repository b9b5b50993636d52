#pragma once
// The remote table: an in-memory table whose rows come from an SQL statement run on the server.
// Opening sends the statement and its parameters through a TQDBCommand, blocks the calling thread
// until the result is in, and loads the rows straight into the row store; from then on it is an
// ordinary in-memory table.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "client/UQCommand.h"
#include "client/UQMemTable.h"
#include "client/UQResultDecoder.h"
#include "platform/DataSetParams.h"

namespace client {

// The type code of a null parameter carries this flag, and no value follows.
inline constexpr uint8_t kNullParamFlag = 128;

// The payload of a query request (kind 5): u32 length and the SQL text in code page 1251 (sqlText
// is UTF-8 and already carries its CR LF line ends), then per parameter in list order its type
// code and value (a null parameter: code + kNullParamFlag and no value). Raises
// res::kUnknownParamType for a non-null parameter of another type.
std::vector<uint8_t> EncodeQueryPayload(std::string_view sqlText, const platform::TParams& params);

// Raised inside an open that leaves the table closed without an error (no rows returned, query
// aborted, nothing sent); TQTable::Open catches it, and LastQueryEnd() says which it was.
class EQueryStaysClosed : public platform::EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

class TQTable : public TQMemTable, private IResultSink {
 public:
  explicit TQTable(std::string name = {});
  ~TQTable() override;

  TQDBCommand* QDBCommand() const { return FQDBCommand; }
  void SetQDBCommand(TQDBCommand* command);

  // The statement as a list of lines. Setting it closes an open table; a different text rebuilds
  // Params from its :name markers (untyped, null), so values set before are lost.
  const std::vector<std::string>& SQL() const { return FSQL; }
  void SetSQL(const std::vector<std::string>& lines);
  void SetSQL(std::string_view text);  // split at CR LF, LF or CR
  // Every line followed by CR LF, as it goes to the server.
  std::string SQLText() const;

  platform::TParams& Params() { return FParams; }
  const platform::TParams& Params() const { return FParams; }
  void SetParams(const platform::TParams& params) { FParams.Assign(params); }

  std::function<void(TQTable& sender)> OnBeforeExecSQL;

  // Opening runs the statement. It stays closed without an error when there is no command, no
  // client or an inactive client, when the statement returns no result set, and when the client
  // drops while waiting; it raises the server's error text (-1), the database-connection text (-3),
  // the unknown-type texts and a text for a malformed reply.
  void SetActive(bool value) override;

  // Calls OnBeforeExecSQL, then opens unless already open. Unlike Open it raises when nothing was
  // sent (no command, no client, inactive client) and when no answer came (the client dropped),
  // so a statement that never ran is never taken for done.
  virtual void ExecSQL();

  // How the last query ended: why a closed table is closed.
  TQueryEnd LastQueryEnd() const { return FLastEnd; }

  // A reply routed to the running query, or nullptr when the client released it (drop, connect
  // give-up, deactivation). Called by TQDBCommand on a link thread; takes only the packet lock.
  void PacketArrived(PQPacket packet);

  // Checks every field against the loaded columns (name, type, size, required flag); at the first
  // mismatch the table is closed and "TQTable.CheckValidFields (<name>): <detail>" is raised.
  void CheckValidFields();

 protected:
  void InternalOpen() override;
  // Where the decoder puts rows: this table's row store (benchmarks feed it ready wire parts).
  IResultSink& RowSink() { return *this; }

 private:
  friend class TQDBCommand;
  void CommandDestroyed(TQDBCommand* command);
  void RebuildParams();
  // Sends the statement and loads its result into the row store; raises for every end but rows.
  void RunQuery();
  // The first mismatch between fields and columns, or "" when they agree.
  std::string FieldMismatch() const;

  // IResultSink: the decoder writes stored records of this table.
  void ResultHeader(const std::vector<TResultColumn>& columns, const std::vector<size_t>& offsets,
                    size_t recordSize) override;
  uint8_t* NewRecord() override { return AllocStoredRecord(); }
  void AppendRecord(uint8_t* record) override { AppendStoredRecord(record); }
  void FreeRecord(uint8_t* record) override { FreeStoredRecord(record); }

  TQDBCommand* FQDBCommand = nullptr;
  std::vector<std::string> FSQL;
  platform::TParams FParams;
  TQueryEnd FLastEnd = TQueryEnd::None;

  // Replies handed over by the command, in arrival order, and the abort flag.
  std::mutex FPacketLock;
  std::condition_variable FPacketArrived;
  std::vector<PQPacket> FPackets;
  bool FAborted = false;
};

// A new table of the command holding the statement, not yet opened.
std::unique_ptr<TQTable> NewQuery(TQDBCommand& command, std::string_view sql);

// Opens the table so that a query that ran nowhere is never mistaken for one that found no rows:
// a table left closed without an error (nothing sent, no answer because the link was lost, a
// statement without a result set) raises platform::EDatabaseError with res::kQueryNotSent,
// kQueryAborted or kQueryNoResult.
void OpenQuery(TQTable& table);

}  // namespace client
