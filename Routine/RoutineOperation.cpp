#include "Routine/RoutineOperation.h"
#include "Routine/RoutineKeys.h"

#include <stdexcept>
#include <string>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/SourceMapping/ObjTableTemLinkTable.h"
#include "KelObjectType/NamingRows.h"
#include "Routine/RoutineLog.h"
#include "Routine/RoutineOwner.h"

namespace Orvalin::Routine {
namespace {

using KelObjectType::NamingGroup;

enum class TemplateLink { Update, Custom, LoadScript };
enum class RoutineLink { UpdateKind, BuildKind };

// Everything an operation's data access needs besides its rule.
struct OperationTraits {
    OperationType operationType;
    NamingGroup nameKind;
    TemplateLink templateLink;
    RoutineLink routineLink;
    // The words of its log lines.
    const wchar_t* templateWords;
    const wchar_t* routineWords;
};

std::shared_ptr<Dao::IObjTemLinkTable> TemplateLinks(IRoutineDataAccessLayer& layer, const RoutineOwner& owner)
{
    return owner.SourceMapping() ? layer.GetObjSourceMappingTemLinkTable() : layer.GetObjTableTemLinkTable();
}

class OperationDataAccessBase : public IRoutineOperationDataAccess {
public:
    explicit OperationDataAccessBase(const OperationTraits& traits) : m_traits(traits) {}

    OperationType GetOperationType() const override { return m_traits.operationType; }
    std::int32_t GetNameKind() const override { return static_cast<std::int32_t>(m_traits.nameKind); }

    std::optional<std::int32_t> FindLinkedTemplateKey(IRoutineDataAccessLayer& layer,
                                                      const RoutineOwner& owner) const override
    {
        LogTrace(std::wstring(L"Looking for a linked ") + m_traits.templateWords);
        const auto links = TemplateLinks(layer, owner);
        switch (m_traits.templateLink) {
            case TemplateLink::Update:
                return links->GetUpdateTemplateKey(owner.GetKey());
            case TemplateLink::Custom:
                return links->GetCustomTemplateKey(owner.GetKey());
            case TemplateLink::LoadScript:
                break;
        }
        return links->GetLoadScriptTemplateKey(owner.GetKey());
    }

    void LinkTemplate(IRoutineDataAccessLayer& layer, const RoutineOwner& owner,
                      std::int32_t templateKey) const override
    {
        LogTrace(std::wstring(L"Updating the linked ") + m_traits.templateWords);
        const auto links = TemplateLinks(layer, owner);
        switch (m_traits.templateLink) {
            case TemplateLink::Update:
                links->SetUpdateTemplateKey(owner.GetKey(), templateKey);
                return;
            case TemplateLink::Custom:
                links->SetCustomTemplateKey(owner.GetKey(), templateKey);
                return;
            case TemplateLink::LoadScript:
                break;
        }
        links->SetLoadScriptTemplateKey(owner.GetKey(), templateKey);
    }

    std::int32_t FindLinkedRoutineKey(IRoutineDataAccessLayer& layer, const RoutineOwner& owner) const override
    {
        LogTrace(std::wstring(L"Looking for a linked ") + m_traits.routineWords);
        return m_traits.routineLink == RoutineLink::UpdateKind ? owner.GetLinkedUpdateRoutineKey(layer)
                                                               : owner.GetLinkedBuildRoutineKey(layer);
    }

    void LinkRoutine(IRoutineDataAccessLayer& layer, const RoutineOwner& owner, std::int32_t routineKey) const override
    {
        LogTrace(std::wstring(L"Updating the linked ") + m_traits.routineWords);
        if (m_traits.routineLink == RoutineLink::UpdateKind)
            owner.SetLinkedUpdateRoutineKey(layer, routineKey);
        else
            owner.SetLinkedBuildRoutineKey(layer, routineKey);
    }

protected:
    static std::int32_t TypeKeyOf(const Dao::ObjObjectTableRow& target)
    {
        return target.oo_type_key.ToOptional().value_or(-1);
    }
    static bool ScriptAllowedOn(RoutineType routineType, std::int32_t targetDatabaseType)
    {
        return routineType == RoutineType::Procedure || SupportsTargetScripts(targetDatabaseType);
    }

private:
    const OperationTraits& m_traits;
};

constexpr OperationTraits kUpdate{OperationType::UpdateRoutine, NamingGroup::UpdateProcedure, TemplateLink::Update,
                                  RoutineLink::UpdateKind,      L"update template",           L"update routine"};
constexpr OperationTraits kCustom{OperationType::CustomRoutine, NamingGroup::CustomProcedure, TemplateLink::Custom,
                                  RoutineLink::BuildKind,       L"custom template",           L"custom routine"};
constexpr OperationTraits kLoad{OperationType::LoadScript, NamingGroup::UpdateScript, TemplateLink::LoadScript,
                                RoutineLink::UpdateKind,   L"load template",          L"load script"};
// A load table's post-load routine shares the custom template link and the
// build-kind routine key with its custom routine; only its naming differs.
constexpr OperationTraits kPostLoad{OperationType::CustomRoutine, NamingGroup::PostProcedure, TemplateLink::Custom,
                                    RoutineLink::BuildKind,       L"post-load template",      L"post-load routine"};

class UpdateOperationDataAccess final : public OperationDataAccessBase {
public:
    UpdateOperationDataAccess() : OperationDataAccessBase(kUpdate) {}
    bool IsAllowed(RoutineType routineType, const Dao::ObjObjectTableRow& target,
                   std::int32_t targetDatabaseType) const override
    {
        return SupportsUpdateRoutine(targetDatabaseType, TypeKeyOf(target)) &&
               ScriptAllowedOn(routineType, targetDatabaseType);
    }
};

class CustomOperationDataAccess final : public OperationDataAccessBase {
public:
    CustomOperationDataAccess() : OperationDataAccessBase(kCustom) {}
    bool IsAllowed(RoutineType routineType, const Dao::ObjObjectTableRow& target,
                   std::int32_t targetDatabaseType) const override
    {
        return SupportsCustomRoutine(targetDatabaseType, TypeKeyOf(target)) &&
               ScriptAllowedOn(routineType, targetDatabaseType);
    }
};

class LoadOperationDataAccess final : public OperationDataAccessBase {
public:
    LoadOperationDataAccess() : OperationDataAccessBase(kLoad) {}
    bool IsAllowed(RoutineType routineType, const Dao::ObjObjectTableRow& target, std::int32_t) const override
    {
        return TypeKeyOf(target) == LoadObjectTypeKey && routineType == RoutineType::Script;
    }
};

class PostLoadOperationDataAccess final : public OperationDataAccessBase {
public:
    PostLoadOperationDataAccess() : OperationDataAccessBase(kPostLoad) {}
    bool IsAllowed(RoutineType routineType, const Dao::ObjObjectTableRow& target,
                   std::int32_t targetDatabaseType) const override
    {
        return TypeKeyOf(target) == LoadObjectTypeKey && ScriptAllowedOn(routineType, targetDatabaseType);
    }
};

}  // namespace

std::unique_ptr<IRoutineOperationDataAccess> CreateRoutineOperationDataAccess(RoutineOperation operation)
{
    switch (operation) {
        case RoutineOperation::Update:
            return std::make_unique<UpdateOperationDataAccess>();
        case RoutineOperation::Custom:
            return std::make_unique<CustomOperationDataAccess>();
        case RoutineOperation::Load:
            return std::make_unique<LoadOperationDataAccess>();
        case RoutineOperation::PostLoad:
            return std::make_unique<PostLoadOperationDataAccess>();
    }
    throw std::logic_error("invalid routine operation");
}

}  // namespace Orvalin::Routine
