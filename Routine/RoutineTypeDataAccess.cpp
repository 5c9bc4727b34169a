#include "Routine/RoutineTypeDataAccess.h"
#include "Routine/RoutineKeys.h"

#include <ctime>
#include <stdexcept>
#include <utility>

#include "CommonLib/AttributeItems.h"
#include "CommonLib/Cancellation.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/RetentionDate.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "DaoLib/Projects/ObjProMapTable.h"
#include "DaoLib/Scripts/ScrHeaderTable.h"
#include "DaoLib/Scripts/ScrLineTable.h"
#include "DaoLib/Versions/ObjVersionsTable.h"
#include "DaoLib/Versions/VersionSequenceTable.h"
#include "Routine/RoutineLog.h"
#include "TemplateTypes/VqlTemplateCom_Helpers.h"

namespace Orvalin::Routine {
namespace {

constexpr std::int32_t ConnectionObjectTypeKey = 11;
constexpr std::wstring_view DefaultScriptConnectionItem = L"DefUpdateScriptCon~";

// A header value the user gave, or its default; logged either way.
std::wstring Decided(const wchar_t* what, const std::optional<std::wstring>& given, const std::wstring& fallback)
{
    const std::wstring value = given.value_or(fallback);
    LogInfo(std::wstring(L"The routine ") + what + L" is " + (given ? L"" : L"implicitly ") + L"specified as [" +
            value + L"]");
    return value;
}

// The steps both routine types share; the tables are the subclass's.
class RoutineTypeDataAccessBase : public IRoutineTypeDataAccess {
public:
    explicit RoutineTypeDataAccessBase(std::wstring kind) : m_kind(std::move(kind)) {}

    void AddVersion(IRoutineDataAccessLayer& layer, std::int32_t routineKey, const std::wstring& routineName,
                    std::int32_t routineTargetKey, const std::optional<std::wstring>& userName) const override
    {
        const std::wstring description = RegenerationVersionDescription(userName);
        const RetentionDate keep = AutoVersionRetention(std::time(nullptr));
        LogTrace(L"Getting a new version number");
        const std::int32_t version = layer.GetVersionSequenceTable()->GetNextVersionNumber();
        LogTrace(L"Versioning the " + m_kind + L" header");
        VersionHeader(layer, version, routineKey);
        LogTrace(L"Versioning the " + m_kind + L" lines");
        VersionLines(layer, version, routineKey);
        LogTrace(L"Versioning the " + m_kind + L" attributes");
        layer.GetTableAttributesTable()->CopyToVersion(version, routineKey);
        LogTrace(L"Adding the new version");
        layer.GetObjVersionsTable()->Insert(version, routineKey, routineName, GetObjectType(), description, L"",
                                            keep.Year, keep.Month, keep.Day, routineTargetKey);
    }

    void Delete(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const override
    {
        LogTrace(L"Deleting the " + m_kind + L" header");
        DeleteHeader(layer, routineKey);
        LogTrace(L"Deleting the " + m_kind + L" lines");
        DeleteLines(layer, routineKey);
        LogTrace(L"Deleting the " + m_kind + L" attributes");
        layer.GetTableAttributesTable()->DeleteByObjKey(routineKey);
        LogTrace(L"Deleting the " + m_kind + L" object");
        layer.GetObjObjectTable()->DeleteByObjKey(routineKey);
        LogTrace(L"Deleting object-project references");
        layer.GetObjProMapTable()->DeleteByObjKey(routineKey);
    }

    void AddHeader(IRoutineDataAccessLayer& layer, std::int32_t routineKey, const std::wstring& routineName,
                   std::int32_t connectionKey, const TemplateType& templateType,
                   const std::optional<std::wstring>& purpose, const std::optional<std::wstring>& author,
                   const std::optional<std::wstring>& status) const override
    {
        // The type first: a template type the routine type cannot take
        // fails before anything is decided or written.
        const ScriptLanguage type = HeaderType(templateType);
        Header header;
        header.purpose = Decided(L"purpose", purpose, routineName);
        header.author = Decided(L"author", author, L"auto created");
        header.status = Decided(L"status", status, L"new " + m_kind);
        LogTrace(L"Adding a new " + m_kind + L" header");
        InsertHeader(layer, routineKey, routineName, header, type, connectionKey);
    }

    void EraseText(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const override
    {
        DeleteLines(layer, routineKey);
    }

    void StoreText(IRoutineDataAccessLayer& layer, std::int32_t routineKey, std::string_view text,
                   const std::atomic<bool>& cancelFlag) const override
    {
        ThrowIfCancelled(cancelFlag);
        CancellationCheck cancellation(cancelFlag);
        std::int32_t number = 0;
        try {
            ForEachRoutineLine(text, [&](const std::wstring& line) {
                cancellation.Check();
                InsertLine(layer, routineKey, ++number, line);
            });
        } catch (const std::exception& e) {
            if (!IsCancellation(e) || number == 0)
                throw;
            LogDebug(L"Removing the lines written before the cancel");
            DeleteLines(layer, routineKey);
            throw;
        }
    }

protected:
    struct Header {
        std::wstring purpose;
        std::wstring author;
        std::wstring status;
    };

    // The type column of the header for a template type: a procedure type's
    // letter, or a script language (code and key).
    virtual ScriptLanguage HeaderType(const TemplateType& templateType) const = 0;
    virtual void InsertHeader(IRoutineDataAccessLayer& layer, std::int32_t routineKey, const std::wstring& name,
                              const Header& header, const ScriptLanguage& type, std::int32_t connectionKey) const = 0;
    virtual void VersionHeader(IRoutineDataAccessLayer& layer, std::int32_t version, std::int32_t key) const = 0;
    virtual void VersionLines(IRoutineDataAccessLayer& layer, std::int32_t version, std::int32_t key) const = 0;
    virtual void DeleteHeader(IRoutineDataAccessLayer& layer, std::int32_t key) const = 0;
    virtual void DeleteLines(IRoutineDataAccessLayer& layer, std::int32_t key) const = 0;
    virtual void InsertLine(IRoutineDataAccessLayer& layer, std::int32_t key, std::int32_t number,
                            const std::wstring& line) const = 0;

private:
    std::wstring m_kind;
};

class ProcedureTypeDataAccess final : public RoutineTypeDataAccessBase {
public:
    ProcedureTypeDataAccess() : RoutineTypeDataAccessBase(L"procedure") {}

    std::int32_t GetObjectType() const override { return 1; }
    RoutineType GetRoutineType() const override { return RoutineType::Procedure; }

    std::int32_t DetermineTarget(const Dao::ObjObjectTableRow& target, std::int32_t targetDatabaseType) const override
    {
        if (targetDatabaseType == SqlServerDatabaseType) {
            LogTrace(L"Determined the procedure target to be that of the SQL Server target object");
            return KeyOrZero(target.oo_target_key);
        }
        LogTrace(L"Determined the procedure target to be not set");
        return 0;
    }

    std::int32_t DetermineConnection(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& target,
                                     std::int32_t targetDatabaseType) const override
    {
        if (targetDatabaseType == SqlServerDatabaseType) {
            LogTrace(L"Determining the connection of a SQL Server procedure");
            const auto row =
                Dao::ZeroOrOneRow(layer.GetDbcTargetTable()->GetByTargetKey(KeyOrZero(target.oo_target_key)));
            if (row) {
                LogTrace(L"Determined the procedure connection to be that of the procedure target");
                return row->dt_connect_key.Value();
            }
        }
        LogTrace(L"Determined the procedure connection to be not set");
        return 0;
    }

    RoutineHeader GetHeader(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const override
    {
        LogTrace(L"Getting the procedure header");
        return Dao::ExactlyOneRow(layer.GetProHeaderTable()->GetByKey(routineKey));
    }

    void UpdateType(IRoutineDataAccessLayer& layer, std::int32_t routineKey,
                    const TemplateType& templateType) const override
    {
        const ScriptLanguage type = HeaderType(templateType);
        LogTrace(L"Updating the type in the procedure header");
        layer.GetProHeaderTable()->UpdateType(routineKey, type.Code());
    }

protected:
    ScriptLanguage HeaderType(const TemplateType& templateType) const override
    {
        const auto procedureType = CVqlTemplateCom_Helpers::GetProcedureTypeOfTemplateType(templateType);
        if (!procedureType)
            throw GenerateRoutineFailureInfo{L"Failed to get a procedure type for the template type."};
        // Only the code is stored: the procedure type's letter.
        return ScriptLanguage(std::wstring(1, ProcedureTypeCode(*procedureType)));
    }

    void InsertHeader(IRoutineDataAccessLayer& layer, std::int32_t routineKey, const std::wstring& name,
                      const Header& header, const ScriptLanguage& type, std::int32_t connectionKey) const override
    {
        layer.GetProHeaderTable()->Insert(routineKey, name, header.purpose, type.Code(), header.author, header.status,
                                          false, connectionKey);
    }

    void VersionHeader(IRoutineDataAccessLayer& layer, std::int32_t version, std::int32_t key) const override
    {
        layer.GetProHeaderTable()->InsertVersion(version, key);
    }
    void VersionLines(IRoutineDataAccessLayer& layer, std::int32_t version, std::int32_t key) const override
    {
        layer.GetProLineTable()->InsertVersion(version, key);
    }
    void DeleteHeader(IRoutineDataAccessLayer& layer, std::int32_t key) const override
    {
        layer.GetProHeaderTable()->DeleteByKey(key);
    }
    void DeleteLines(IRoutineDataAccessLayer& layer, std::int32_t key) const override
    {
        layer.GetProLineTable()->DeleteByKey(key);
    }
    void InsertLine(IRoutineDataAccessLayer& layer, std::int32_t key, std::int32_t number,
                    const std::wstring& line) const override
    {
        layer.GetProLineTable()->Insert(key, number, line);
    }
};

class ScriptTypeDataAccess final : public RoutineTypeDataAccessBase {
public:
    ScriptTypeDataAccess() : RoutineTypeDataAccessBase(L"script") {}

    std::int32_t GetObjectType() const override { return 3; }
    RoutineType GetRoutineType() const override { return RoutineType::Script; }

    std::int32_t DetermineTarget(const Dao::ObjObjectTableRow&, std::int32_t) const override
    {
        LogTrace(L"Determined the script target to be not set");
        return 0;
    }

    std::int32_t DetermineConnection(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& target,
                                     std::int32_t targetDatabaseType) const override
    {
        const std::int32_t targetKey = KeyOrZero(target.oo_target_key);
        if (targetKey > 0 && SupportsTargetScripts(targetDatabaseType)) {
            if (const auto key = DefaultScriptConnection(layer, targetKey))
                return *key;
        }
        LogTrace(L"Determined the script connection to be not set");
        return 0;
    }

    RoutineHeader GetHeader(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const override
    {
        LogTrace(L"Getting the script header");
        return Dao::ExactlyOneRow(layer.GetScrHeaderTable()->GetByKey(routineKey));
    }

    void UpdateType(IRoutineDataAccessLayer& layer, std::int32_t routineKey,
                    const TemplateType& templateType) const override
    {
        const ScriptLanguage language = HeaderType(templateType);
        LogTrace(L"Updating the type and script language in the script header");
        layer.GetScrHeaderTable()->UpdateTypeAndLanguage(routineKey, language.Code(), language.Key());
    }

protected:
    ScriptLanguage HeaderType(const TemplateType& templateType) const override
    {
        return CVqlTemplateCom_Helpers::GetScriptLanguageOfTemplateType(templateType);
    }

    void InsertHeader(IRoutineDataAccessLayer& layer, std::int32_t routineKey, const std::wstring& name,
                      const Header& header, const ScriptLanguage& type, std::int32_t connectionKey) const override
    {
        layer.GetScrHeaderTable()->Insert(routineKey, name, header.purpose, type.Code(), header.author, header.status,
                                          false, type.Key(), connectionKey);
    }

    void VersionHeader(IRoutineDataAccessLayer& layer, std::int32_t version, std::int32_t key) const override
    {
        layer.GetScrHeaderTable()->InsertVersion(version, key);
    }
    void VersionLines(IRoutineDataAccessLayer& layer, std::int32_t version, std::int32_t key) const override
    {
        layer.GetScrLineTable()->InsertVersion(version, key);
    }
    void DeleteHeader(IRoutineDataAccessLayer& layer, std::int32_t key) const override
    {
        layer.GetScrHeaderTable()->DeleteByKey(key);
    }
    void DeleteLines(IRoutineDataAccessLayer& layer, std::int32_t key) const override
    {
        layer.GetScrLineTable()->DeleteByKey(key);
    }
    void InsertLine(IRoutineDataAccessLayer& layer, std::int32_t key, std::int32_t number,
                    const std::wstring& line) const override
    {
        layer.GetScrLineTable()->Insert(key, number, line);
    }

private:
    // The connection object that the target's connection names as its
    // default script connection.
    static std::optional<std::int32_t> DefaultScriptConnection(IRoutineDataAccessLayer& layer, std::int32_t targetKey)
    {
        LogTrace(L"Looking for a default script connection in the target connection");
        const auto target = Dao::ZeroOrOneRow(layer.GetDbcTargetTable()->GetByTargetKey(targetKey));
        if (!target)
            return std::nullopt;
        const auto connection = Dao::FirstRow(layer.GetDbcConnectTable()->SelectByKey(target->dt_connect_key.Value()));
        const std::wstring name =
            AttributeItems(Rdbms::ToWString(connection.dc_attributes), {DefaultScriptConnectionItem})
                .CountedText(DefaultScriptConnectionItem, L"");
        if (name.empty())
            return std::nullopt;
        LogTrace(L"The default script connection is [" + name + L"]");
        const auto object = Dao::ZeroOrOneRow(layer.GetObjObjectTable()->GetByName(name));
        if (!object) {
            LogTrace(L"Could not find the connection object");
            return std::nullopt;
        }
        if (object->oo_type_key.ToOptional() != ConnectionObjectTypeKey) {
            LogTrace(L"The default script connection is the name of a non-connection object");
            return std::nullopt;
        }
        LogTrace(L"Determined the routine connection to be the default script connection");
        return object->oo_obj_key.Value();
    }
};

}  // namespace

std::unique_ptr<IRoutineTypeDataAccess> CreateRoutineTypeDataAccess(RoutineType type)
{
    switch (type) {
        case RoutineType::Procedure:
            return std::make_unique<ProcedureTypeDataAccess>();
        case RoutineType::Script:
            return std::make_unique<ScriptTypeDataAccess>();
    }
    throw std::logic_error("invalid routine type");
}

void ForEachRoutineLine(std::string_view text, const std::function<void(std::wstring line)>& take)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            take(Utf8ToUtf16(text.substr(start)) + L'\n');
            break;
        }
        take(Utf8ToUtf16(text.substr(start, end + 1 - start)));
        start = end + 1;
    }
}

std::wstring RegenerationVersionDescription(const std::optional<std::wstring>& userName)
{
    std::wstring description = L"Auto version on regeneration";
    if (userName)
        description += L" by " + *userName;
    return description;
}

std::wstring RoutineHeaderLockIndicator(const RoutineHeader& header)
{
    if (const auto* procedure = std::get_if<Dao::ProHeaderTableRow>(&header))
        return Rdbms::ToWString(procedure->ph_lock_ind);
    return Rdbms::ToWString(std::get<Dao::ScrHeaderTableRow>(header).sh_lock_ind);
}

std::optional<std::int32_t> RoutineHeaderUserKey(const RoutineHeader& header)
{
    if (const auto* procedure = std::get_if<Dao::ProHeaderTableRow>(&header))
        return procedure->ph_user_key.ToOptional();
    return std::get<Dao::ScrHeaderTableRow>(header).sh_user_key.ToOptional();
}

}  // namespace Orvalin::Routine
