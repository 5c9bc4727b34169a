// Routine generation's tables, each from the deployment's data access.
#include "Deployment/DeployDataAccessLayer.h"

namespace Orvalin::Deployment::Deploy {

// Answers the routine generator's requests for tables by passing each call to the deployment's
// data access, so generation during a deployment uses the deployment's own access objects. The
// layer keeps no table itself: it holds one plain pointer, taken from a reference at construction,
// and hands back the shared pointer it receives. Nothing is cached or checked on the way, so a
// null result or an exception reaches the generator unchanged. The data access must outlive the
// layer.
std::shared_ptr<Dao::IDbcConnectTable> DataAccessLayer::GetDbcConnectTable()
{
    return m_dataAccess->GetDbcConnectTable();
}

std::shared_ptr<Dao::IDbcDefaultTemplateTable> DataAccessLayer::GetDbcDefaultTemplateTable()
{
    return m_dataAccess->GetDbcDefaultTemplateTable();
}

std::shared_ptr<Dao::IDbcTargetTable> DataAccessLayer::GetDbcTargetTable()
{
    return m_dataAccess->GetDbcTargetTable();
}

// The doubled "Get" comes from the header's macro, which puts "Get" before each kind; this kind
// itself begins with "Get". Renaming it here alone breaks the override.
std::shared_ptr<Dao::IGetConnectionDbTypeFromTargetKeyJoin> DataAccessLayer::GetGetConnectionDbTypeFromTargetKeyJoin()
{
    return m_dataAccess->GetGetConnectionDbTypeFromTargetKeyJoin();
}

std::shared_ptr<Dao::ILoadTabTable> DataAccessLayer::GetLoadTabTable()
{
    return m_dataAccess->GetLoadTabTable();
}

std::shared_ptr<Dao::IMetaNamesTable> DataAccessLayer::GetMetaNamesTable()
{
    return m_dataAccess->GetMetaNamesTable();
}

std::shared_ptr<Dao::IObjCheckoutTable> DataAccessLayer::GetObjCheckoutTable()
{
    return m_dataAccess->GetObjCheckoutTable();
}

std::shared_ptr<Dao::IObjGenSpecTable> DataAccessLayer::GetObjGenSpecTable()
{
    return m_dataAccess->GetObjGenSpecTable();
}

std::shared_ptr<Dao::IObjObjectTable> DataAccessLayer::GetObjObjectTable()
{
    return m_dataAccess->GetObjObjectTable();
}

std::shared_ptr<Dao::IObjProMapTable> DataAccessLayer::GetObjProMapTable()
{
    return m_dataAccess->GetObjProMapTable();
}

// Returns the same interface type as GetObjTableTemLinkTable, so the compiler would not notice if
// the two forwards were swapped. Keep each one on its own call.
std::shared_ptr<Dao::IObjTemLinkTable> DataAccessLayer::GetObjSourceMappingTemLinkTable()
{
    return m_dataAccess->GetObjSourceMappingTemLinkTable();
}

std::shared_ptr<Dao::IObjTableTable> DataAccessLayer::GetObjTableTable()
{
    // The deployment's getter takes a flag that the generator's interface does not offer; through
    // this layer it is false on every call.
    return m_dataAccess->GetObjTableTable(false);
}

std::shared_ptr<Dao::IObjTemLinkTable> DataAccessLayer::GetObjTableTemLinkTable()
{
    return m_dataAccess->GetObjTableTemLinkTable();
}

std::shared_ptr<Dao::IObjTypeTable> DataAccessLayer::GetObjTypeTable()
{
    return m_dataAccess->GetObjTypeTable();
}

std::shared_ptr<Dao::IObjVersionsTable> DataAccessLayer::GetObjVersionsTable()
{
    return m_dataAccess->GetObjVersionsTable();
}

std::shared_ptr<Dao::IProHeaderTable> DataAccessLayer::GetProHeaderTable()
{
    return m_dataAccess->GetProHeaderTable();
}

std::shared_ptr<Dao::IProLineTable> DataAccessLayer::GetProLineTable()
{
    return m_dataAccess->GetProLineTable();
}

std::shared_ptr<Dao::IScrHeaderTable> DataAccessLayer::GetScrHeaderTable()
{
    return m_dataAccess->GetScrHeaderTable();
}

std::shared_ptr<Dao::IScrLineTable> DataAccessLayer::GetScrLineTable()
{
    return m_dataAccess->GetScrLineTable();
}

std::shared_ptr<Dao::IScriptLanguageTable> DataAccessLayer::GetScriptLanguageTable()
{
    return m_dataAccess->GetScriptLanguageTable();
}

std::shared_ptr<Dao::ISourceMappingTabTable> DataAccessLayer::GetSourceMappingTabTable()
{
    return m_dataAccess->GetSourceMappingTabTable();
}

std::shared_ptr<Dao::ITableAttributesTable> DataAccessLayer::GetTableAttributesTable()
{
    return m_dataAccess->GetTableAttributesTable();
}

std::shared_ptr<Dao::ITemHeaderTable> DataAccessLayer::GetTemHeaderTable()
{
    return m_dataAccess->GetTemHeaderTable();
}

std::shared_ptr<Dao::IUserAdmTable> DataAccessLayer::GetUserAdmTable()
{
    return m_dataAccess->GetUserAdmTable();
}

std::shared_ptr<Dao::IVersionSequenceTable> DataAccessLayer::GetVersionSequenceTable()
{
    return m_dataAccess->GetVersionSequenceTable();
}

}  // namespace Orvalin::Deployment::Deploy
