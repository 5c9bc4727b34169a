#pragma once
// The synchronous front end of the template engine client: one client,
// connected with the repository login of the meta session, and two calls that
// render one template for one object and wait for the text. Each returns
// whether it succeeded, the rendered text, the reason of a failure and the
// lines the service wrote while it worked.
//
//   TemplateEngine::ClientSupport client(3, MetaVqUser());
//   CString ddl, error;
//   std::vector<CString> lines;
//   if (!client.EvaluateSynchronous(L"Create Table", 17, ObjectType::Fact, L"", OperationType::CreateDDL, ddl,
//                                   error, lines))
//       ... error ...
//
// Building one starts nothing: the service starts with the first evaluation,
// which reports a service that cannot be had as its failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/Enumerations.h"
#include "KelObjectType/ObjectTypeCatalogue.h"
#include "MetadataModelLib/TableInformation.h"

namespace Orvalin::TemplateEngine {

class ClientSupport {
public:
    // The repository login is the meta session's (CommonLib/MetaSession.h),
    // the product user the given one.
    ClientSupport(std::int32_t logLevel, const CString& userName);
    ~ClientSupport();
    ClientSupport(const ClientSupport&) = delete;
    ClientSupport& operator=(const ClientSupport&) = delete;

    // Update Procedure, Custom Procedure, Load Script and Export Script
    // ('1', '2', '4', '5') send the procedure name; Create DDL, Index Create
    // DDL and Index Drop DDL ('3', '7', '8') do not; any other code throws
    // std::logic_error "Invalid operation type: <code>" before anything is
    // sent. The category is not looked at.
    bool EvaluateSynchronous(const CString& templateName, std::int32_t objectKey, ObjectType objectType,
                             const CString& procedureName, OperationType operationType, CString& resultText,
                             CString& errorText, std::vector<CString>& messageLines);
    // The same with the text as the engine gives it, UTF-8: for a routine's
    // text, which may be long, and is held once.
    bool EvaluateSynchronous(const CString& templateName, std::int32_t objectKey, ObjectType objectType,
                             const CString& procedureName, OperationType operationType, std::string& resultText,
                             CString& errorText, std::vector<CString>& messageLines);
    // The Table Alter DDL of a table from its comparison with the target.
    bool EvaluateAlterDDLSynchronous(const CString& templateName, std::int32_t objectKey, ObjectType objectType,
                                     const TableInformationCompareResult& comparison, CString& resultText,
                                     CString& errorText, std::vector<CString>& messageLines);
    // Starts the service unless it runs; false with the reason when it cannot
    // be had. For a caller that must know before it changes anything.
    bool StartService(CString& errorText);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The lines of the service's output: split at each line feed, a carriage
// return before it dropped; a last piece without a line feed counts when it
// is not empty.
std::vector<CString> SplitServiceOutput(const CString& output);

}  // namespace Orvalin::TemplateEngine
