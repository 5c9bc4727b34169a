// DDL templates of target objects: the template an object (or, for index and
// view-replication records, its parent) links for an operation, evaluated by
// the template engine for the object itself.
#include <exception>
#include <memory>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TextConversion.h"
#include "KelObjectType/ObjectTypeCatalogue.h"
#include "MetaAccess/TemplateClientSupport.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "MetaAccess/VqlTemplateCom.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

constexpr int IndexRecordTypeKey = 10;
constexpr int ViewReplicationRecordTypeKey = 68;

}  // namespace

bool TargetOperations::EvaluateDdlTemplate(const structVqlObject& object, int templateKind, CString& ddl,
                                           TemplateType& templateType, bool* linked,
                                           const std::map<OperationType, std::int32_t>* heldLinks)
{
    if (linked != nullptr)
        *linked = true;
    if (!ddl.empty())
        return false;
    int ownerKey = object.objKey;
    int ownerType = object.objType;
    if (object.objType == IndexRecordTypeKey || object.objType == ViewReplicationRecordTypeKey) {
        ownerKey = object.parentObjKey > 0 ? object.parentObjKey : object.objKey;
        ownerType = object.parentObjType > 0 ? object.parentObjType : object.objType;
        heldLinks = nullptr;
    }
    lastError.clear();
    if (metaCom == nullptr) {
        lastError = L"No repository access for the DDL template.";
        return false;
    }
    metaCom->lastError.clear();

    const auto kind = static_cast<OperationType>(templateKind);
    const std::unique_ptr<IVqlTemplateCom> linkedTemplate =
        CVqlTemplateCom::OpenLinked(*metaCom, ownerKey, ownerType, kind, heldLinks);
    if (!linkedTemplate) {
        if (linked != nullptr)
            *linked = false;
        // No template, or the lookup failed in the repository.
        if (lastError.empty() && !metaCom->lastError.empty())
            lastError += metaCom->lastError;
        return false;
    }

    std::vector<CString> lines;
    bool evaluated = false;
    try {
        evaluated = metaCom->GetTemplateClient()->EvaluateSynchronous(linkedTemplate->GetName(), object.objKey,
                                                                      static_cast<ObjectType>(object.objType), L"",
                                                                      kind, ddl, lastError, lines);
    } catch (const std::exception& failure) {
        // A kind the template engine has no request for.
        lastError = WideFromExceptionText(failure.what());
    }
    if (evaluated) {
        templateType = linkedTemplate->GetTemplateType();
        return true;
    }
    for (const CString& line : lines)
        messageBuffer += line + separator;
    return false;
}

}  // namespace Orvalin::TargetAccess
