#pragma once
// The stamps of a CVqlMetaCom held back while a deployment creates and
// alters its tables, views and indexes, and sent several in one atomic
// request of the repository's form (CommonLib/MetaBatchRequest.h) on one of
// its statement slots. They go when HeldStampsMost (a few) wait; before a
// statement of any connection that names a stamped table, and before any
// statement (or where the run looks at its cancel flag) once the first has
// waited WriteHolder::MostWait (OdbcClientLib/HeldWrites.h); before a
// work-log row; when the holding ends and when the object goes. So a process
// killed outright loses at most the stamps of a few objects, however fast it
// makes them and however long a statement keeps it waiting. A stamp takes the
// repository's clock when it is sent: later than the stamp sent at once by
// at most that wait and the one statement that ran as it passed. A request
// that the command's cancel ends is given up, its stamps with it.
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/Enumerations.h"
#include "OdbcClientLib/HeldWrites.h"

namespace Orvalin {

class CVqlMetaCom;

class HeldMetaStamps : public VqOdbc::WriteHolder {
public:
    HeldMetaStamps(CVqlMetaCom& meta, RdbmsType form);
    ~HeldMetaStamps() override;

    // The stamp waits; the object's last statement and error are those a
    // stamp sent at once leaves when it succeeds.
    void Add(const CString& sql);

protected:
    void SendHeld() override;

private:
    // The stamps in one request; a request that failed, was cancelled or was
    // not sent leaves nothing written.
    enum class RequestOutcome { Sent, Failed, Cancelled };
    RequestOutcome SendRequest(const std::vector<CString>& stamps);

    // Whether the object shows the last statement and error the last held
    // stamp left: nothing has run since.
    bool ShowsLastStamp() const;

    CVqlMetaCom& m_meta;
    RdbmsType m_form;
    std::vector<CString> m_stamps;
};

}  // namespace Orvalin
