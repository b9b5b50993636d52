#include "testserver/QueryHandler.h"

#include <cstring>

namespace testserver {

namespace {

// Sizes the packet to the payload and copies its bytes in; an empty payload skips the copy.
client::TQPacket Packet(int32_t kind, uint32_t seq, uint8_t final, std::string_view payload) {
  client::TQPacket packet(static_cast<uint32_t>(payload.size()));
  packet.SetKind(kind);
  packet.SetSeq(seq);
  packet.SetFinal(final);
  if (!payload.empty()) std::memcpy(packet.Payload().data(), payload.data(), payload.size());
  return packet;
}

client::TQPacket Packet(const ReplyPacket& reply) {
  return Packet(reply.kind, reply.seq, reply.final, reply.payload);
}

}  // namespace

std::vector<client::TQPacket> QueryReplyPackets(SqlEngine& engine, std::span<const uint8_t> payload) {
  QueryRequest request;
  const DecodeResult decoded = DecodeQueryRequest(payload, request);
  if (!decoded.ok) return {Packet(MakeErrorReply(decoded.error))};

  const QueryOutcome outcome = engine.Execute(request);
  // Only the first of the engine's replies is sent for these outcomes.
  if (outcome.kind != QueryOutcome::Kind::Rows) return {Packet(engine.Replies(outcome).front())};

  // Large results: cut the parts out of the stream directly, without a copy per part first.
  std::vector<client::TQPacket> packets;
  const std::vector<PartSpan> parts = PlanParts(outcome.stream.size(), engine.GetPartOptions());
  // One extra slot for the header packet.
  packets.reserve(parts.size() + 1);
  packets.push_back(Packet(pkQueryHeader, 1, kFinalMark, EncodeQueryHeader(outcome.columns)));
  const std::string_view stream = outcome.stream;
  for (const PartSpan& part : parts) {
    packets.push_back(Packet(pkQueryData, part.seq, part.final ? kFinalMark : uint8_t{0},
                             stream.substr(part.offset, part.length)));
  }
  return packets;
}

void InstallQueryHandler(Server& server, SqlEngine& engine) {
  // The engine is captured by reference, so it must outlive the server's request handling.
  server.SetRequestHandler(client::pkQuery, [&engine](const Request& request) {
    return QueryReplyPackets(engine, request.Packet.Payload());
  });
}

}  // namespace testserver
