#include "KelCli/Commands/Template/TemplateOperations.h"

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "DaoLib/Templates/TemHeaderTable.h"
#include "DaoLib/Templates/TemLineTable.h"
#include "KelCli/Commands/Routines/RoutineFile.h"
#include "KelCli/Commands/Routines/RoutineFileSteps.h"

namespace Orvalin::KelCli {

namespace {

constexpr std::int32_t TemplateObjectTypeKey = 4;
constexpr const wchar_t* DefaultTemplateFilePattern = L".+\\.peb";
const RoutineLimits TemplateLimits{RoutineFileKind::Template,
                                   L"template",
                                   Dao::TemHeaderTableRow::Width::th_name,
                                   Dao::TemLineTableRow::Width::tl_line,
                                   L"vq_tem_line",
                                   L"tl_line"};
// The attribute row that holds a template's read-only mark and target
// database type.
constexpr const wchar_t* TemplateFlagsType = L"F";
constexpr const wchar_t* DefaultTemplateType = L"DDL";
constexpr const wchar_t* CommonDatabaseType = L"Common";

struct NamedCode {
    const wchar_t* Name;
    std::int32_t Code;
};

// The key words of the built-in types, which an import takes as well as the
// display names.
constexpr NamedCode TemplateTypeKeys[] = {
    {L"None", L'0'},     {L"Unix", L'1'},         {L"Olap", L'2'},  {L"Windows", L'3'},
    {L"Function", L'4'}, {L"PowerShell32", L'5'}, {L"DDL", L'6'},   {L"Utility", L'7'},
    {L"Block", L'8'},    {L"Procedure", L'9'},    {L"Alter", L'a'},
};

constexpr NamedCode DatabaseTypes[] = {
    {L"Common", -1}, {L"SqlServer", 2}, {L"DB2", 3},  {L"Teradata", 4}, {L"Oracle", 5},
    {L"Netezza", 6}, {L"Greenplum", 7}, {L"Hive", 8}, {L"PDW", 11},     {L"Custom", 13},
};

Dao::ITableAttributesTable::OptionalColumns TemplateFlags(bool readOnly, std::int32_t databaseType)
{
    Dao::ITableAttributesTable::OptionalColumns values;
    values.ta_ind_1 = readOnly ? L"R" : L"W";
    values.ta_val_1 = databaseType;
    return values;
}

std::wstring Count(std::size_t count)
{
    return std::to_wstring(count);
}

}  // namespace

std::int32_t ParseTemplateDatabaseType(const std::wstring& name)
{
    for (const NamedCode& type : DatabaseTypes) {
        if (EqualsIgnoreAsciiCase(name, type.Name)) {
            return type.Code;
        }
    }
    FailRoutine(L"Unrecognised database type \"" + name + L"\"");
}

std::int32_t StoredTemplateDatabaseType(const std::optional<std::int32_t>& value)
{
    return value && *value >= -1 && *value <= 13 ? *value : -1;
}

bool MayChangeTypeInUse(wchar_t stored, wchar_t wanted)
{
    const auto scriptType = [](wchar_t code) { return code == L'5' || code == L'x'; };
    return stored == wanted || (scriptType(stored) && scriptType(wanted));
}

RoutineOperations::StoredRoutine TemplateOperations::Stored()
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    return {L"template",
            [&layer](const std::wstring& name) -> std::optional<std::int32_t> {
                const auto header = Dao::ZeroOrOneRow(layer.GetTemHeaderTable()->GetByName(name));
                return header ? std::optional(header->th_obj_key.Value()) : std::nullopt;
            },
            [&layer](std::int32_t key) {
                return LinesOf(layer.GetTemLineTable()->GetByKey(key), &Dao::TemLineTableRow::tl_line);
            }};
}

std::vector<std::pair<std::wstring, std::wstring>> TemplateOperations::ListAll()
{
    auto headers = m_repository.GetDataAccessLayer().GetTemHeaderTable()->GetAll();
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<std::pair<std::wstring, std::wstring>> templates;
    for (; !headers->AtEnd(); headers->MoveNext()) {
        const Dao::TemHeaderTableRow& row = headers->Current();
        std::wstring name = Rdbms::ToWString(row.th_name);
        Report(L"Discovered template '" + name + L"'");
        cancellation.Check();
        templates.emplace_back(std::move(name), Rdbms::ToWString(row.th_type));
    }
    return templates;
}

std::vector<std::wstring> TemplateOperations::ListTypes()
{
    const auto types = MakeTemplateTypeMap(*m_repository.GetDataAccessLayer().GetScriptLanguageTable());
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<std::wstring> names;
    for (const TemplateType& type : types) {
        std::wstring name = type.DisplayName();
        Report(L"Discovered template type '" + name + L"' (host script language '" + type.Name() + L"')");
        cancellation.Check();
        names.push_back(std::move(name));
    }
    return names;
}

TemplateType FindTemplateType(const std::set<TemplateType>& types, const std::wstring& text)
{
    for (const TemplateType& type : types) {
        if (EqualsIgnoreAsciiCase(type.DisplayName(), text)) {
            return type;
        }
    }
    for (const NamedCode& key : TemplateTypeKeys) {
        if (EqualsIgnoreAsciiCase(key.Name, text)) {
            return TemplateType(static_cast<wchar_t>(key.Code));
        }
    }
    FailRoutine(L"No template type exists named \"" + text + L"\"");
}

std::wstring TemplateOperations::Show(const std::wstring& name)
{
    return ShowStored(Stored(), name);
}

void TemplateOperations::Export(const std::wstring& name, const std::wstring& path, bool force)
{
    ExportStored(Stored(), name, path, force);
}

std::int32_t TemplateOperations::ImportFile(const std::wstring& path, bool overwriteExisting, bool overwriteReadOnly,
                                            const std::optional<std::wstring>& type,
                                            const std::optional<std::wstring>& databaseType,
                                            const std::optional<std::wstring>& name)
{
    Report(L"Importing template file '" + path + L"'");
    return Import(path, overwriteExisting, overwriteReadOnly, type, databaseType, name);
}

std::int32_t TemplateOperations::ImportDirectory(const std::wstring& folder, bool overwriteExisting,
                                                 bool overwriteReadOnly, const std::wstring& pattern,
                                                 const std::optional<std::wstring>& type,
                                                 const std::optional<std::wstring>& databaseType)
{
    // The database type is looked at before any file is.
    const std::int32_t databaseCode = ParseTemplateDatabaseType(databaseType.value_or(CommonDatabaseType));
    // The whole folder is imported in one turn of the names: all its files
    // or, when one is refused, none.
    NameTurn turn(m_repository, TemplateNamesTable);
    const std::int32_t count = ImportMatchingFiles(
        folder, pattern, DefaultTemplateFilePattern, L"Importing templates from directory '" + folder + L"'",
        TemplateLimits, m_cancelFlag, m_progress, [&](const std::wstring& path, const RoutineFile& file) {
            ImportRead(RoutineNameFromPath(path), file, overwriteExisting, overwriteReadOnly, type, databaseCode);
        });
    turn.Commit();
    return count;
}

std::int32_t TemplateOperations::Import(const std::wstring& path, bool overwriteExisting, bool overwriteReadOnly,
                                        const std::optional<std::wstring>& givenType,
                                        const std::optional<std::wstring>& givenDatabaseType,
                                        const std::optional<std::wstring>& givenName)
{
    const std::int32_t databaseType = ParseTemplateDatabaseType(givenDatabaseType.value_or(CommonDatabaseType));
    const std::wstring name = givenName ? *givenName : RoutineNameFromPath(path);
    return ImportRead(name, ReadImportFile(TemplateLimits, path, name, givenName.has_value(), m_cancelFlag, m_progress),
                      overwriteExisting, overwriteReadOnly, givenType, databaseType);
}

std::int32_t TemplateOperations::ImportRead(const std::wstring& name, const RoutineFile& file, bool overwriteExisting,
                                            bool overwriteReadOnly, const std::optional<std::wstring>& givenType,
                                            std::int32_t databaseType)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    std::wstring typeText = DefaultTemplateType;
    if (givenType) {
        typeText = *givenType;
    } else if (const auto tagged = file.Header.find(RoutineTypeLabel(RoutineFileKind::Template));
               tagged != file.Header.end()) {
        typeText = tagged->second;
    }
    const TemplateType type = FindTemplateType(MakeTemplateTypeMap(*layer.GetScriptLanguageTable()), typeText);
    const std::wstring code(1, type.Code());

    auto headers = layer.GetTemHeaderTable();
    auto lines = layer.GetTemLineTable();
    auto attributes = layer.GetTableAttributesTable();
    // The name is looked up and written in one turn.
    NameTurn turn(m_repository, TemplateNamesTable);
    const auto existing = Dao::ZeroOrOneRow(headers->GetByName(name));
    RoutineWrite write;
    bool readOnly = false;
    bool hasFlags = false;
    Dao::TemHeaderTableRow stored;
    if (existing) {
        if (!overwriteExisting) {
            FailRoutine(L"The template " + name + L" already exists. Use --overwrite-existing to overwrite it.");
        }
        stored = *existing;
        const std::wstring storedName = Rdbms::ToWString(stored.th_name);
        const std::int32_t key = stored.th_obj_key.Value();
        Report(L"Updating existing template '" + storedName + L"'");
        std::int32_t storedDatabaseType = -1;
        if (const auto flags = Dao::ZeroOrOneRow(attributes->GetByObjKeyAndType(key, TemplateFlagsType))) {
            hasFlags = true;
            readOnly = Rdbms::ToWString(flags->ta_ind_1) == L"R";
            storedDatabaseType = StoredTemplateDatabaseType(
                flags->ta_val_1.IsNull() ? std::nullopt : std::optional<std::int32_t>(flags->ta_val_1.Value()));
        }
        const std::size_t uses = headers->GetObjectsUsingTemplate(key).size();
        const std::wstring storedType = Rdbms::ToWString(stored.th_type);
        if (storedType.empty()) {
            FailRoutine(L"The template " + storedName + L" has an invalid type.");
        }
        if (readOnly && !overwriteReadOnly) {
            FailRoutine(L"The template " + storedName +
                        L" is marked read only. Use --overwrite-read-only to overwrite it.");
        }
        if (uses > 0) {
            if (!MayChangeTypeInUse(storedType[0], type.Code())) {
                FailRoutine(L"The template " + storedName + L" is in use by " + Count(uses) +
                            L" objects. Cannot change it's template type to \"" + type.DisplayName() + L"\".");
            }
            if (storedDatabaseType != databaseType) {
                FailRoutine(L"The template " + storedName + L" is in use by " + Count(uses) +
                            L" objects. Cannot change it's target db type.");
            }
        }
        write.ExistingKey = key;
    } else {
        Report(L"Creating new template '" + name + L"'");
    }

    const std::wstring creator = RoutineCreatorText;
    write.Kind = L"template";
    write.ObjectTypeKey = TemplateObjectTypeKey;
    write.Name = name;
    write.VersioningReport = L"Versioning the template header table";
    // A read-only template stays read-only after an overwrite.
    write.RefreshExisting = [&](std::int32_t key) {
        if (hasFlags) {
            attributes->UpdateByObjKeyAndType(key, TemplateFlagsType, TemplateFlags(readOnly, databaseType));
        } else {
            attributes->Insert(key, TemplateFlagsType, TemplateFlags(false, databaseType));
        }
        const std::wstring purpose = Rdbms::ToWString(stored.th_purpose);
        const std::wstring author = Rdbms::ToWString(stored.th_author);
        headers->Update(key, Rdbms::ToWString(stored.th_name),
                        purpose.empty() ? L"This template was updated by " + creator : purpose, code,
                        author.empty() ? creator : author, type.GetScriptLanguageKey());
        headers->SetUpdated(key);
        lines->DeleteByKey(key);
    };
    write.InsertHeader = [&](std::int32_t key) {
        if (!headers->Insert(key, name, L"This template was inserted by " + creator, code, creator,
                             type.GetScriptLanguageKey())) {
            return false;
        }
        attributes->Insert(key, TemplateFlagsType, TemplateFlags(false, databaseType));
        return true;
    };
    WriteThroughTables(write, headers, lines);
    const std::int32_t written = WriteImportedRoutine(m_repository, write, file, m_cancelFlag, m_progress);
    turn.Commit();
    return written;
}

}  // namespace Orvalin::KelCli
