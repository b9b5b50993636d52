#pragma once
// Connects the SQL engine to the protocol server: kind 5 requests run on the engine and are
// answered with the header and row parts, 135, -1 or -3.
#include <span>
#include <vector>

#include "client/UQPacket.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"

namespace testserver {

// The plain reply packets to one query payload, built straight from the record stream.
std::vector<client::TQPacket> QueryReplyPackets(SqlEngine& engine, std::span<const uint8_t> payload);

// Makes the server answer kind 5 with the engine. The engine must outlive the server's use of it
// (stop the server, or install another handler, before destroying the engine).
void InstallQueryHandler(Server& server, SqlEngine& engine);

}  // namespace testserver
