#include "KelCli/Commands/Procedure/ProcedureOperations.h"

#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "KelCli/Commands/Routines/RoutineFile.h"
#include "KelCli/Commands/Routines/RoutineFileSteps.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

namespace {

constexpr std::int32_t ProcedureObjectTypeKey = 1;
constexpr const wchar_t* DefaultProcedureFilePattern = L".+\\.sql";
const RoutineLimits ProcedureLimits{
    RoutineFileKind::Procedure,           L"procedure",   Dao::ProHeaderTableRow::Width::ph_name,
    Dao::ProLineTableRow::Width::pl_line, L"vq_pro_line", L"pl_line"};

// The type an import gives: the caller's, else the file's tag, else Procedure.
ProcedureType ImportType(std::optional<ProcedureType> given, const RoutineFile& file)
{
    if (given) {
        return *given;
    }
    const auto tagged = file.Header.find(RoutineTypeLabel(RoutineFileKind::Procedure));
    if (tagged == file.Header.end()) {
        return ProcedureType::Procedure;
    }
    const auto type = ParseProcedureType(std::wstring_view(tagged->second));
    if (!type) {
        FailRoutine(L"No procedure type exists named \"" + tagged->second + L"\"");
    }
    return *type;
}

}  // namespace

std::wstring ProcedureTypeNameFromCode(wchar_t code)
{
    const auto type = ProcedureTypeFromCode(code);
    return type ? ProcedureTypeToString(*type) : L"Unknown";
}

RoutineOperations::StoredRoutine ProcedureOperations::Stored()
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    return {L"procedure",
            [&layer](const std::wstring& name) -> std::optional<std::int32_t> {
                const auto header = layer.GetProHeaderTable()->GetByName(name);
                return header ? std::optional(header->ph_obj_key.Value()) : std::nullopt;
            },
            [&layer](std::int32_t key) {
                return LinesOf(layer.GetProLineTable()->GetByKey(key), &Dao::ProLineTableRow::pl_line);
            }};
}

std::vector<std::pair<std::wstring, std::wstring>> ProcedureOperations::ListAll()
{
    auto headers = m_repository.GetDataAccessLayer().GetProHeaderTable()->GetAll();
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<std::pair<std::wstring, std::wstring>> procedures;
    for (; !headers->AtEnd(); headers->MoveNext()) {
        const Dao::ProHeaderTableRow& row = headers->Current();
        std::wstring name = Rdbms::ToWString(row.ph_name);
        Report(L"Discovered procedure '" + name + L"'");
        cancellation.Check();
        procedures.emplace_back(std::move(name), Rdbms::ToWString(row.ph_type));
    }
    return procedures;
}

std::wstring ProcedureOperations::Show(const std::wstring& name)
{
    return ShowStored(Stored(), name);
}

void ProcedureOperations::Export(const std::wstring& name, const std::wstring& path, bool force)
{
    ExportStored(Stored(), name, path, force);
}

std::int32_t ProcedureOperations::ImportFile(const std::wstring& path, bool force, std::optional<ProcedureType> type,
                                             const std::optional<std::wstring>& name)
{
    Report(L"Importing procedure file '" + path + L"'");
    return Import(path, force, type, name);
}

std::int32_t ProcedureOperations::ImportDirectory(const std::wstring& folder, bool force, const std::wstring& pattern,
                                                  std::optional<ProcedureType> type)
{
    // The whole folder is imported in one turn of the names: all its files
    // or, when one is refused, none.
    NameTurn turn(m_repository, ProcedureNamesTable);
    const std::int32_t count = ImportMatchingFiles(
        folder, pattern, DefaultProcedureFilePattern, L"Importing procedures from directory '" + folder + L"'",
        ProcedureLimits, m_cancelFlag, m_progress, [&](const std::wstring& path, const RoutineFile& file) {
            ImportRead(RoutineNameFromPath(path), file, force, type);
        });
    turn.Commit();
    return count;
}

std::int32_t ProcedureOperations::Import(const std::wstring& path, bool force, std::optional<ProcedureType> givenType,
                                         const std::optional<std::wstring>& givenName)
{
    const std::wstring name = givenName ? *givenName : RoutineNameFromPath(path);
    return ImportRead(name,
                      ReadImportFile(ProcedureLimits, path, name, givenName.has_value(), m_cancelFlag, m_progress),
                      force, givenType);
}

std::int32_t ProcedureOperations::ImportRead(const std::wstring& name, const RoutineFile& file, bool force,
                                             std::optional<ProcedureType> givenType)
{
    const ProcedureType type = ImportType(givenType, file);
    const wchar_t code = ProcedureTypeCode(type);

    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    auto headers = layer.GetProHeaderTable();
    auto lines = layer.GetProLineTable();
    // The name is looked up and written in one turn.
    NameTurn turn(m_repository, ProcedureNamesTable);
    const auto existing = headers->GetByName(name);
    RoutineWrite write;
    if (existing) {
        if (!force) {
            FailRoutine(L"The procedure " + name + L" already exists. Use --force to overwrite it.");
        }
        Report(L"Updating existing procedure '" + name + L"'");
        const std::wstring storedType = Rdbms::ToWString(existing->ph_type);
        if (storedType.empty()) {
            FailRoutine(L"The procedure " + name + L" has an invalid type.");
        }
        if (storedType[0] != code) {
            FailRoutine(L"The procedure " + name + L" already exists as type \"" +
                        ProcedureTypeNameFromCode(storedType[0]) + L"\". Cannot change it to type \"" +
                        ProcedureTypeToString(type) + L"\".");
        }
        write.ExistingKey = existing->ph_obj_key.Value();
    } else {
        Report(L"Creating new procedure '" + name + L"'");
    }

    write.Kind = L"procedure";
    write.ObjectTypeKey = ProcedureObjectTypeKey;
    write.Name = name;
    write.RefreshExisting = [&](std::int32_t objectKey) {
        headers->SetUpdated(objectKey);
        lines->DeleteByKey(objectKey);
    };
    write.InsertHeader = [&](std::int32_t objectKey) {
        return headers->Insert(objectKey, name, L"This procedure was inserted by " + std::wstring(RoutineCreatorText),
                               std::wstring(1, code), RoutineCreatorText, L"New Procedure", true, 0);
    };
    WriteThroughTables(write, headers, lines);
    const std::int32_t written = WriteImportedRoutine(m_repository, write, file, m_cancelFlag, m_progress);
    turn.Commit();
    return written;
}

}  // namespace Orvalin::KelCli
