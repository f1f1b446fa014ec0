// libFuzzer target: what the avatar server answers, through HttpClient::get and on to the
// avatar box, as the download button does it. A loopback server in this process stands in for
// the avatar host (as the HTTP proxy, so no name is ever looked up and nothing leaves the
// machine) and sends the fuzzed bytes verbatim.
//
//   http_fuzzer [libFuzzer options] [corpus dirs or files]
//
// Input: one flag byte, then the answers to successive requests (redirects lead back to the
// same server) separated by "|HOP|"; once they run out the last one is sent again.
//   flag bit 0     end each connection with a reset instead of a close
//   flag bits 1-2  send in pieces of 1, 7 or 64 bytes instead of all at once
//   flag bit 3     a 1000-byte body limit instead of the program's own
//
// Besides crashes, leaks and hangs, it stops on any broken promise of the client (see
// checkHttpAnswers): an Ok without a 2xx status, an error status of 0, a body over the limit,
// a failure without detail or message, or a time-out although every connection ends at once.
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScriptedServer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<pelomir::fuzz::ScriptedServer> g_server;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pelomir::fuzz::silenceQtMessages();
    g_server = std::make_unique<pelomir::fuzz::ScriptedServer>();
    pelomir::fuzz::useAsProxy(*g_server);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const QString problem = pelomir::fuzz::checkHttpAnswers(*g_server, input);
        !problem.isEmpty()) {
        std::fprintf(stderr, "http_fuzzer: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
