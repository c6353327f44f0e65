#pragma once
// The hostile responses: what a broken server, a portal or an attacker on the way may send in
// place of a good response. Each ends the connection when it is done; none runs longer than
// two minutes or sends more than 64 MiB.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Peer.h"

namespace standin {

enum class Misbehaviour {
    Drip,           // the good response, its first 100 bytes one at a time, 100 ms apart
    EndlessHeader,  // header lines without end
    EndlessLine,    // one header line without end
    HugeLength,     // Content-Length of 1 TiB, 64 KiB of body, then silence
    ShortBody,      // Content-Length of 3 GiB, the start of the good body, then silence
    BrokenChunk,    // chunked: a good first chunk, then a chunk size that is no number
    Stall,          // half the announced body, then silence
    Reset,          // half the announced body, then a reset
    Cut,            // half the announced body, then an orderly close
    Redirect,       // 302 to another place (a loopback one)
    TinyPage,       // 200 with a short page instead of the response
    Empty,          // 200 with an empty body
    Megabytes,      // 200 with 16 MiB read up to the close
};

std::optional<Misbehaviour> MisbehaviourNamed(std::string_view name);
std::vector<std::string_view> MisbehaviourNames();
std::string_view NameOf(Misbehaviour misbehaviour);

// Responds to a request on `peer` the hostile way. `goodBody` is what a good response would carry;
// `elsewhere` is the absolute URL a redirect points at.
void Misbehave(Peer& peer, Misbehaviour misbehaviour, const std::string& goodBody, const std::string& elsewhere);

}  // namespace standin
