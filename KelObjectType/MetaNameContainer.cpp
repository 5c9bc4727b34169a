/*
 * Loads the naming rules of seven DSS columns from the repository once, in the constructor, and
 * answers name questions from memory afterwards. A failed or empty load leaves the constructor as
 * an exception, so a newly built container has at least one entry. Both queries walk the entries
 * in load order and ignore case.
 */
#include "KelObjectType/MetaNameContainer.h"

#include <exception>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin {
namespace {

constexpr const char* kUnableToLoad = "Unable to load meta names from the metadata";

}  // namespace

MetaNameContainer::MetaNameContainer(std::shared_ptr<Rdbms::IStatement> statement,
                                     const Rdbms::IRepositorySettings& settings, std::int32_t kind)
{
    if (kind != DssColumns)
        throw std::runtime_error("Only DssColumns currently implemented");
    if (!statement)
        throw std::runtime_error(kUnableToLoad);

    // Sorting keeps the rules of one object together but leaves their order among themselves to
    // the database. That matters to ObjectHasName, which consults only the first of them.
    const std::wstring sql = L"SELECT mn_object, mn_default, mn_prefix, mn_postfix, mn_name FROM " +
                             settings.TablePrefix() +
                             L"vq_meta_names  WHERE mn_object IN ('dss_create_time', 'dss_update_time', "
                             L"'dss_start_date', 'dss_end_date', 'dss_version', 'dss_current_flag', 'dss_count') "
                             L"ORDER BY mn_object" +
                             settings.StatementTerminator();
    // Opening the row set and stepping through it both happen inside the try, so a failure on a
    // later row is reported like one at the start.
    try {
        for (auto rows = Dao::MakeRdbmsRowSet<Dao::MetaNamesTableRow>(statement, sql); !rows->AtEnd();
             rows->MoveNext()) {
            const auto& row = rows->Current();
            auto entry = std::make_shared<MetaName>();
            entry->object = Rdbms::ToWString(row.mn_object);
            // A rule without an object could not be looked up by object. The skip still runs
            // MoveNext, so the loop goes on.
            if (entry->object.empty())
                continue;
            entry->prefix = Rdbms::ToWString(row.mn_prefix);
            entry->postfix = Rdbms::ToWString(row.mn_postfix);
            entry->name = Rdbms::ToWString(row.mn_name);
            entry->isDefault = EqualsIgnoreAsciiCase(Rdbms::ToWString(row.mn_default), L"Y");
            m_entries.push_back(std::move(entry));
        }
    } catch (const std::exception& e) {
        KelCli::RepositoryLog(KelCli::RepositoryLogLevel::Error, std::string(kUnableToLoad) + ": " + e.what());
        // The caught exception travels inside the new one, so a caller can unwrap the cause.
        std::throw_with_nested(std::runtime_error(kUnableToLoad));
    }
    // Stands after the catch so that its message is not replaced by the general one. It also
    // applies when rows came back but none named an object.
    if (m_entries.empty())
        throw std::runtime_error(
            "No meta names were selected from the Data Warehouse.\r\n\r\nPlease use KEL to login to your meta "
            "repository at least once, and then try importing your application again.");
}

bool MetaNameContainer::ContainsName(std::wstring_view name) const
{
    for (const auto& entry : m_entries)
        if (EqualsIgnoreUpperCase(entry->name, name))
            return true;
    return false;
}

bool MetaNameContainer::ObjectHasName(std::wstring_view object, std::wstring_view name) const
{
    // The first entry for the object settles the answer, even if a later entry for the same object
    // has the name.
    for (const auto& entry : m_entries)
        if (EqualsIgnoreUpperCase(entry->object, object))
            return EqualsIgnoreUpperCase(entry->name, name);
    return false;
}

}  // namespace Orvalin
