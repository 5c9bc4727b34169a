#pragma once
// The back end of the other architecture (32-bit, architecture 0): every
// operation becomes a request to the server program over the calling
// thread's shared-memory channel. Caller-owned buffers cannot be reached from
// the server, so bindings are recorded here: parameter values travel with
// the execute request, output parameters and fetched rows come back in value
// blocks that are applied to the caller's buffers, and fetches are batched.
#include "OdbcClientLib/IVqOdbcBackEnd.h"
#include "OdbcClientLib/ShmClient.h"

#include <memory>

namespace Orvalin {

class VqOdbcShmBackEnd final : public IVqOdbcBackEnd {
public:
    // Without a factory the server programs are started from the running
    // program's folder.
    explicit VqOdbcShmBackEnd(int architecture = VqOdbcArchitecture32,
                              std::unique_ptr<IShmServerFactory> factory = nullptr);
    ~VqOdbcShmBackEnd() override;

    ShmClient& Client() noexcept { return *m_client; }

    int Architecture() const override { return m_architecture; }
    std::optional<std::uint64_t> MaxRowPayload(SQLSMALLINT count) const override;

    VQ_ODBC_BACKEND_OPERATIONS(, override)

private:
    template <typename Write, typename Read>
    auto Request(Shm::Opcode opcode, Write&& write, Read&& read);

    int m_architecture;
    std::unique_ptr<ShmClient> m_client;
};

// Stores a received value into a caller's output buffer of `bufferLength`
// bytes; nothing when the address is null.
void SetVariantOutParam(void* target, std::int64_t bufferLength, const VariantValue& value);

// Registers the shared-memory back end for architecture 0 with the
// dispatcher; the program entry calls it before the dispatcher is first used.
void RegisterShmBackEnd();

}  // namespace Orvalin
