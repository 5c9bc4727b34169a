#include "MetadataModelLib/JsonReferences.h"

#include <stdexcept>
#include <utility>

#include "CommonLib/TextConversion.h"
#include "MetadataModelLib/TableInformation.h"

namespace Orvalin::MetadataModel {

std::wstring JoinPath(const std::vector<std::wstring>& segments)
{
    std::wstring path;
    for (const std::wstring& segment : segments)
        path += L"/" + segment;
    return path;
}

web::json::value MakeReference(const std::vector<std::wstring>& segments)
{
    web::json::value reference = web::json::value::object();
    reference["_REF"] = web::json::value::string(Utf16ToUtf8(JoinPath(segments)));
    return reference;
}

web::json::value MakeObjectReference(int32_t objectKey, int32_t objectType)
{
    const wchar_t* collection = objectType == 68   ? L"viewAliasesById"
                                : objectType == 69 ? L"sourceMappingsById"
                                                   : L"objectsById";
    return MakeReference({collection, std::to_wstring(objectKey)});
}

Enumeration::Enumeration(std::wstring name, Conversion toText, Conversion fromText,
                         std::map<std::wstring, std::wstring> texts)
    : m_name(std::move(name)), m_toText(std::move(toText)), m_fromText(std::move(fromText)), m_texts(std::move(texts))
{}

web::json::value Enumeration::ToReference(const std::wstring& value) const
{
    const auto found = m_texts.find(value);
    if (found == m_texts.end())
        throw std::runtime_error("code '" + Utf16ToUtf8Lossy(m_toText(value)) + "' not found in enum '" +
                                 Utf16ToUtf8Lossy(m_name) + "'");
    return MakeReference({L"Types", m_name, found->second});
}

const Enumeration& ChangeTypeEnum()
{
    static const Enumeration changeType = [] {
        std::map<std::wstring, std::wstring> texts;
        for (int32_t type = 0; type <= static_cast<int32_t>(ChangeType::ColumnAdditionalInformationChange); ++type) {
            const std::wstring name = ChangeTypeName(static_cast<ChangeType>(type));
            texts.emplace(name, name);
        }
        const auto same = [](const std::wstring& text) { return text; };
        return Enumeration(L"ChangeType", same, same, std::move(texts));
    }();
    return changeType;
}

web::json::value MakeDiscriminatedNode(const std::wstring& discriminator, const std::wstring& typeText,
                                       const web::json::value& data)
{
    web::json::value node = web::json::value::object();
    node[Utf16ToUtf8(discriminator)] = ChangeTypeEnum().ToReference(typeText);
    node["data"] = data;
    return node;
}

web::json::value MergeJsonObjects(const web::json::value& base, const web::json::value& overlay)
{
    if (!base.is_object() || !overlay.is_object())
        return overlay;
    web::json::value merged = base;
    web::json::object& members = merged.as_object();
    for (const auto& [name, value] : overlay.as_object()) {
        const auto existing = members.find(name);
        const web::json::value before = existing != members.end() ? existing->second : web::json::value::null();
        members[name] = MergeJsonObjects(before, value);
    }
    return merged;
}

}  // namespace Orvalin::MetadataModel
