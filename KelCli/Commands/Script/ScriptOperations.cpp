#include "KelCli/Commands/Script/ScriptOperations.h"
#include "CommonLib/CaseCompare.h"

#include <cwctype>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "DaoLib/Scripts/ScrHeaderTable.h"
#include "DaoLib/Scripts/ScrLineTable.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "DaoLib/Scripts/ScriptWithScriptLanguageJoin.h"
#include "KelCli/Commands/Routines/RoutineFile.h"
#include "KelCli/Commands/Routines/RoutineFileSteps.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

namespace {

constexpr std::int32_t ScriptObjectTypeKey = 3;
constexpr const wchar_t* DefaultScriptFilePattern = L".+\\.ps1";
const RoutineLimits ScriptLimits{
    RoutineFileKind::Script, L"script", Dao::ScrHeaderTableRow::Width::sh_name, Dao::ScrLineTableRow::Width::sl_line,
    L"vq_scr_line",          L"sl_line"};

ScriptLanguage StoredType(const Dao::ScriptWithScriptLanguageJoinRow& row)
{
    return ScriptLanguage::FromRow(Rdbms::ToWString(row.sh_type), row.sl_key.IsNull() ? 0 : row.sl_key.Value(),
                                   row.sl_key.IsNull(), Rdbms::ToWString(row.sl_name));
}

}  // namespace

RoutineOperations::StoredRoutine ScriptOperations::Stored()
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    return {L"script",
            [&layer](const std::wstring& name) -> std::optional<std::int32_t> {
                const auto header = layer.GetScrHeaderTable()->GetByName(name);
                return header ? std::optional(header->sh_obj_key.Value()) : std::nullopt;
            },
            [&layer](std::int32_t key) {
                return LinesOf(layer.GetScrLineTable()->GetByKey(key), &Dao::ScrLineTableRow::sl_line);
            }};
}

std::vector<ScriptListEntry> ScriptOperations::ListAll()
{
    auto rows = m_repository.GetDataAccessLayer().GetScriptWithScriptLanguageJoin()->GetAll();
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<ScriptListEntry> scripts;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        const auto& row = rows->Current();
        std::wstring name = Rdbms::ToWString(row.sh_name);
        Report(L"Discovered script '" + name + L"'");
        scripts.push_back({std::move(name), StoredType(row).DisplayName});
    }
    return scripts;
}

std::vector<std::wstring> ScriptOperations::ListTypes()
{
    const auto types = GetScriptTypes(*m_repository.GetDataAccessLayer().GetScriptLanguageTable());
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<std::wstring> names;
    for (const ScriptTypeInfo& type : types) {
        Report(L"Discovered host script language '" + type.Name + L"'");
        cancellation.Check();
        names.push_back(type.ToScriptLanguage().DisplayName);
    }
    return names;
}

ScriptLanguage ScriptOperations::FindScriptType(const std::wstring& type)
{
    for (const ScriptTypeInfo& info : GetScriptTypes(*m_repository.GetDataAccessLayer().GetScriptLanguageTable())) {
        ScriptLanguage language = info.ToScriptLanguage();
        if (EqualsIgnoreUpperCase(language.DisplayName, type)) {
            return language;
        }
    }
    FailRoutine(L"No script type exists named \"" + type + L"\"");
}

std::wstring ScriptOperations::Show(const std::wstring& name)
{
    return ShowStored(Stored(), name);
}

void ScriptOperations::Export(const std::wstring& name, const std::wstring& path, bool force)
{
    ExportStored(Stored(), name, path, force);
}

std::int32_t ScriptOperations::ImportFile(const std::wstring& path, bool force, const std::optional<std::wstring>& type,
                                          const std::optional<std::wstring>& name)
{
    Report(L"Importing script file '" + path + L"'");
    return Import(path, force, type, name);
}

std::int32_t ScriptOperations::ImportDirectory(const std::wstring& folder, bool force, const std::wstring& pattern,
                                               const std::optional<std::wstring>& type)
{
    // The whole folder is imported in one turn of the names: all its files
    // or, when one is refused, none.
    NameTurn turn(m_repository, ScriptNamesTable);
    const std::int32_t count = ImportMatchingFiles(
        folder, pattern, DefaultScriptFilePattern, L"Importing scripts from directory '" + folder + L"'", ScriptLimits,
        m_cancelFlag, m_progress, [&](const std::wstring& path, const RoutineFile& file) {
            ImportRead(RoutineNameFromPath(path), file, force, type);
        });
    turn.Commit();
    return count;
}

std::int32_t ScriptOperations::Import(const std::wstring& path, bool force,
                                      const std::optional<std::wstring>& givenType,
                                      const std::optional<std::wstring>& givenName)
{
    const std::wstring name = givenName ? *givenName : RoutineNameFromPath(path);
    return ImportRead(name, ReadImportFile(ScriptLimits, path, name, givenName.has_value(), m_cancelFlag, m_progress),
                      force, givenType);
}

std::int32_t ScriptOperations::ImportRead(const std::wstring& name, const RoutineFile& file, bool force,
                                          const std::optional<std::wstring>& givenType)
{
    std::wstring typeText = ScriptLanguage::Windows().DisplayName;
    if (givenType) {
        typeText = *givenType;
    } else if (const auto tagged = file.Header.find(RoutineTypeLabel(RoutineFileKind::Script));
               tagged != file.Header.end()) {
        typeText = tagged->second;
    }
    const ScriptLanguage type = FindScriptType(typeText);

    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    auto headers = layer.GetScrHeaderTable();
    auto lines = layer.GetScrLineTable();
    // The name is looked up and written in one turn.
    NameTurn turn(m_repository, ScriptNamesTable);
    const auto existing = Dao::ZeroOrOneRow(layer.GetScriptWithScriptLanguageJoin()->GetByName(name));
    RoutineWrite write;
    if (existing) {
        if (!force) {
            FailRoutine(L"The script " + name + L" already exists. Use --force to overwrite it.");
        }
        Report(L"Updating existing script '" + name + L"'");
        if (Rdbms::ToWString(existing->sh_type).empty()) {
            FailRoutine(L"The script " + name + L" has an invalid type.");
        }
        const ScriptLanguage stored = StoredType(*existing);
        if (!(stored == type)) {
            FailRoutine(L"The script " + name + L" already exists as type \"" + stored.DisplayName +
                        L"\". Cannot change it to type \"" + type.DisplayName + L"\".");
        }
        write.ExistingKey = existing->sh_obj_key.Value();
    } else {
        Report(L"Creating new script '" + name + L"'");
    }

    write.Kind = L"script";
    write.ObjectTypeKey = ScriptObjectTypeKey;
    write.Name = name;
    write.RefreshExisting = [&](std::int32_t key) {
        headers->SetUpdated(key);
        lines->DeleteByKey(key);
    };
    write.InsertHeader = [&](std::int32_t key) {
        return headers->Insert(key, name, L"This script was inserted by " + std::wstring(RoutineCreatorText),
                               type.Code.substr(0, 1), RoutineCreatorText, L"New Script", true, type.Key, 0);
    };
    WriteThroughTables(write, headers, lines);
    const std::int32_t written = WriteImportedRoutine(m_repository, write, file, m_cancelFlag, m_progress);
    turn.Commit();
    return written;
}

}  // namespace Orvalin::KelCli
