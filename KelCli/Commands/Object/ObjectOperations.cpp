#include "KelCli/Commands/Object/ObjectOperations.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Projects/ListObjectsAndProjectsJoin.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "Routine/RepositoryDataAccessLayer.h"

namespace Orvalin::KelCli {
namespace {

// The display name of a repository type key: empty for a NULL key and for
// one that names no object type.
std::wstring TypeDisplayName(const Dao::IntegerColumn& typeKey)
{
    int key = typeKey.IsNull() ? -1 : typeKey.Value();
    if (key < -1 || key > 33)
        key = -1;
    return ObjectTypeDisplayName(key);
}

}  // namespace

ObjectOperations::ObjectOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                                   ProgressSequence& progress)
    : m_repository(repository), m_cancelFlag(cancelFlag), m_progress(progress)
{}

bool ObjectOperations::Exists(const std::wstring& name)
{
    return !m_repository.GetDataAccessLayer().GetObjObjectTable({})->GetByName(name)->WasEmpty();
}

std::vector<std::pair<std::wstring, std::wstring>> ObjectOperations::ListAll()
{
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<std::pair<std::wstring, std::wstring>> objects;
    for (auto rows = m_repository.GetDataAccessLayer().GetObjObjectTable({})->GetAll(); !rows->AtEnd();
         rows->MoveNext()) {
        cancellation.Check();
        m_progress.ReportIfDue(L"Transforming record set");
        const auto& row = rows->Current();
        objects.emplace_back(Rdbms::ToWString(row.oo_name), TypeDisplayName(row.oo_type_key));
    }
    return objects;
}

ObjectShowInfo ObjectOperations::Show(const std::wstring& name)
{
    auto rows = m_repository.GetDataAccessLayer().GetListObjectsAndProjectsJoin({})->ListByObjectName(name);
    if (rows->WasEmpty())
        throw std::runtime_error(Utf16ToUtf8(L"No object exists named \"" + name + L"\""));
    ObjectShowInfo info;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        const auto& row = rows->Current();
        if (info.objectName.empty())
            info.objectName = Rdbms::ToWString(row.oo_name);
        if (info.objectType.empty())
            info.objectType = TypeDisplayName(row.oo_type_key);
        if (!info.targetName && !row.dt_name.IsNull())
            info.targetName = Rdbms::ToWString(row.dt_name);
        if (row.op_project_key.IsNull() || row.op_description.IsNull())
            continue;
        const std::int32_t projectKey = row.op_project_key.Value();
        const std::wstring projectName = Rdbms::ToWString(row.op_description);
        if (!row.og_group_key.IsNull() && !row.og_description.IsNull()) {
            const auto [group, made] = info.groupedProjects.try_emplace(row.og_group_key.Value());
            if (made)
                group->second.groupName = Rdbms::ToWString(row.og_description);
            group->second.projects.try_emplace(projectKey, projectName);
        } else {
            info.ungroupedProjects.try_emplace(projectKey, projectName);
        }
    }
    return info;
}

namespace {

// The template engine's own scale: 9 writes least, 0 most.
std::int32_t TemplateEngineLogLevel(std::uint64_t programLevel)
{
    switch (programLevel) {
        case 0:
            return 9;
        case 1:
            return 8;
        case 2:
            return 2;
        case 3:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

Routine::GenerateRoutineResult ObjectOperations::GenerateRoutine(const Routine::GenerateRoutineOptions& options)
{
    Routine::RepositoryDataAccessLayer layer(m_repository.GetDataAccessLayer());
    const auto inNamesTurn = [this](const std::vector<const wchar_t*>& names, const std::function<void()>& work) {
        // Taken in the order given, every writer's; the first holds the
        // transaction, which commits before the others' locks go.
        std::vector<std::unique_ptr<NameTurn>> turns;
        for (const wchar_t* table : names)
            turns.push_back(std::make_unique<NameTurn>(m_repository, table));
        work();
        for (const std::unique_ptr<NameTurn>& turn : turns)
            turn->Commit();
    };
    const Routine::GenerateRoutineContext context{layer, m_repository.GetRdbmsType(),
                                                  TemplateEngineLogLevel(GetLogLevel()), &m_cancelFlag, inNamesTurn};
    return Routine::GenerateRoutine(context, options);
}

}  // namespace Orvalin::KelCli
