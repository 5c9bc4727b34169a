#pragma once
// What the repository access object needs to serve adapter-managed (Hive)
// targets through the adapter service: the settings read from a Hadoop
// connection's attributes, the exception that ends the configuring of a
// client, the states of an adapter job and the splitting of its message
// texts. The calls themselves are members of CVqlMetaCom
// (VqlMetaComAdapter.cpp).
//
// A Hadoop connection's attribute text is a run of name and value pairs in
// which every name and every value is followed by "[VQH]":
//   CP_HGX_Context[VQH]hgx[VQH]CP_HGX_Host[VQH]adapter.example.com[VQH]...
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin {

inline constexpr const wchar_t* HadoopAttributeSeparator = L"[VQH]";

// Where the adapter service of a Hadoop connection is.
struct HadoopAdapterSettings {
    CString host;
    CString port;
    CString contextPath = L"hgx";
    CString sqoopBaseTargetDirectory;
};

// The reason of the last Hadoop attribute parse that failed, in this process
// (empty after one that succeeded).
CString HadoopAttributeErrorText();
void SetHadoopAttributeErrorText(const CString& text);

// The state of an adapter job by the first character of the task status the
// service gives: 1 "On Hold" (H), 2 "Waiting" (W), 3 "Pending" (P), 4
// "Blocked" (B), 5 "Running" (R), 6 "Failed" (F), 7 "Completed" (C), 8
// "Failed - Aborted" (G), 9 "Error Completion" (E); 0 and the text itself
// for anything else.
struct AdapterJobStatus {
    int code = 0;
    CString text;
};
AdapterJobStatus JobStatusFromText(const CString& statusText);

inline constexpr int AdapterJobPending = 3;
inline constexpr int AdapterJobRunning = 5;
inline constexpr int AdapterJobCompleted = 7;
// The pause between two status requests of a running job.
inline constexpr int AdapterJobPollMilliseconds = 1000;

// Appends to the list the pieces of the text between delimiters, as a line
// reader reads lines: a final delimiter adds no empty piece, two in a row add
// one, an empty text adds nothing. The list is not emptied first.
std::vector<CString>& SplitString(const CString& text, wchar_t delimiter, std::vector<CString>& list);

namespace HGX {

// Ends the configuring of an adapter client; the adapter calls turn it into
// their error text.
class LastErrorException : public std::runtime_error {
public:
    explicit LastErrorException(CString text);
    const CString& Text() const noexcept { return m_text; }

private:
    CString m_text;
};

}  // namespace HGX
}  // namespace Orvalin
