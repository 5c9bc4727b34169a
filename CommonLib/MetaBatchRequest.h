#pragma once
// The repository forms' requests of several statements, each atomic: the
// whole request fails and leaves nothing when one of its statements fails.
//   Oracle     BEGIN s1; s2; END;  (an anonymous block: its effects go when it raises)
//   SQL Server SET XACT_ABORT ON; BEGIN TRANSACTION; s1; s2; COMMIT TRANSACTION;
//              SET XACT_ABORT OFF;  (an error rolls the transaction back and ends
//              the batch; Cleanup then ends what the batch left, as a compile
//              error leaves the transaction open)
//   Teradata   s1;s2  (a multi-statement request, one transaction in Teradata mode)
//   Db2        BEGIN ATOMIC s1; s2; END
// Both the deployer's repository connection and the metadata access's own
// statement slots send their writes in these requests.
#include <optional>
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/Enumerations.h"

namespace Orvalin {

struct MetaBatchRequest {
    CString Text;
    // Sent after a failed request; empty when none is needed.
    CString Cleanup;
};

// None for a form without such a request, and for no statement. The
// statements come without their terminators.
std::optional<MetaBatchRequest> MakeMetaBatchRequest(RdbmsType form, const std::vector<CString>& statements);

// Whether the form has such a request.
bool HasMetaBatchRequest(RdbmsType form);

// The statement without the blanks and the one terminator (";") it ends with.
CString WithoutStatementTerminator(const CString& sql);

}  // namespace Orvalin
