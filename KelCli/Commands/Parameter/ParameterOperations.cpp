#include "KelCli/Commands/Parameter/ParameterOperations.h"

#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/DssParameterTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

namespace {

ParameterInfo InfoOf(const Dao::DssParameterTableRow& row)
{
    return {Rdbms::ToWString(row.dss_parameter_name), Rdbms::ToWString(row.dss_parameter_value),
            Rdbms::ToWString(row.dss_parameter_comments)};
}

[[noreturn]] void FailParameter(const std::wstring& text)
{
    throw std::runtime_error(Utf16ToUtf8(text));
}

void FailExists(const std::wstring& name)
{
    FailParameter(L"A parameter already exists named \"" + name + L"\"");
}

}  // namespace

ParameterOperations::ParameterOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                                         ProgressSequence* progress)
    : m_repository(repository), m_cancelFlag(cancelFlag), m_progress(progress)
{}

std::optional<ParameterInfo> ParameterOperations::Find(const std::wstring& name)
{
    const auto row = Dao::ZeroOrOneRow(m_repository.GetDataAccessLayer().GetDssParameterTable()->SelectByName(name));
    return row ? std::optional(InfoOf(*row)) : std::nullopt;
}

ParameterInfo ParameterOperations::Require(const std::wstring& name)
{
    auto found = Find(name);
    if (!found) {
        FailParameter(L"No parameter exists named \"" + name + L"\"");
    }
    return *found;
}

void ParameterOperations::Add(const std::wstring& name, const std::optional<std::wstring>& value,
                              const std::optional<std::wstring>& comments)
{
    // Each write of a parameter looks its names up in their turn.
    NameTurn turn(m_repository, ParameterNamesTable);
    if (Find(name)) {
        FailExists(name);
    }
    m_repository.GetDataAccessLayer().GetDssParameterTable()->Insert(name, value, comments);
    turn.Commit();
}

void ParameterOperations::Delete(const std::wstring& name)
{
    NameTurn turn(m_repository, ParameterNamesTable);
    Require(name);
    m_repository.GetDataAccessLayer().GetDssParameterTable()->Delete(name);
    turn.Commit();
}

std::vector<ParameterInfo> ParameterOperations::ListAll()
{
    auto rows = m_repository.GetDataAccessLayer().GetDssParameterTable()->SelectAll();
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<ParameterInfo> parameters;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        parameters.push_back(InfoOf(rows->Current()));
        if (m_progress != nullptr) {
            m_progress->ReportIfDue(L"Found " + std::to_wstring(parameters.size()) + L" parameters");
        }
    }
    return parameters;
}

void ParameterOperations::Modify(const std::wstring& name, const std::optional<std::wstring>& value,
                                 const std::optional<std::wstring>& comments)
{
    NameTurn turn(m_repository, ParameterNamesTable);
    Require(name);
    m_repository.GetDataAccessLayer().GetDssParameterTable()->Update(name, value, comments);
    turn.Commit();
}

void ParameterOperations::Rename(const std::wstring& currentName, const std::wstring& newName)
{
    NameTurn turn(m_repository, ParameterNamesTable);
    const ParameterInfo current = Require(currentName);
    // Two parameters of one name could no longer be told apart.
    if (const auto taken = Find(newName); taken && taken->Name != current.Name) {
        FailExists(newName);
    }
    m_repository.GetDataAccessLayer().GetDssParameterTable()->Rename(currentName, newName);
    turn.Commit();
}

ParameterInfo ParameterOperations::Show(const std::wstring& name)
{
    return Require(name);
}

}  // namespace Orvalin::KelCli
