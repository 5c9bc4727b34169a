#pragma once
// The pieces of the JSON that the template engine reads besides plain values:
// references ({"_REF": "/a/b"}), which the engine resolves against its own
// model of the repository; enumeration values written as references into
// its type catalogue (/Types/<enumeration>/<value>); nodes that name their
// kind beside their data; and the merge of two objects.
//
//   MakeObjectReference(17, 10)      {"_REF":"/objectsById/17"}
//   ChangeTypeEnum().ToReference(L"ColumnAddition")
//                                    {"_REF":"/Types/ChangeType/ColumnAddition"}
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <cpprest/json.h>

namespace Orvalin::MetadataModel {

// "/" followed by the segments joined by "/", none of them encoded.
std::wstring JoinPath(const std::vector<std::wstring>& segments);
// {"_REF": JoinPath(segments)}
web::json::value MakeReference(const std::vector<std::wstring>& segments);
// The reference of an object by its repository key: into "viewAliasesById"
// for the object type 68 (a view alias), "sourceMappingsById" for 69 (a
// source mapping), "objectsById" for any other.
web::json::value MakeObjectReference(int32_t objectKey, int32_t objectType);

// An enumeration whose values the JSON writes as references.
class Enumeration {
public:
    using Conversion = std::function<std::wstring(const std::wstring&)>;

    Enumeration(std::wstring name, Conversion toText, Conversion fromText, std::map<std::wstring, std::wstring> texts);

    const std::wstring& Name() const noexcept { return m_name; }
    std::wstring ToText(const std::wstring& value) const { return m_toText(value); }
    std::wstring FromText(const std::wstring& text) const { return m_fromText(text); }
    // The reference /Types/<name>/<the value's text>; a value the enumeration
    // does not have fails with "code '<value>' not found in enum '<name>'".
    web::json::value ToReference(const std::wstring& value) const;

private:
    std::wstring m_name;
    Conversion m_toText;
    Conversion m_fromText;
    std::map<std::wstring, std::wstring> m_texts;
};

// "ChangeType", whose values are the eight change names; made once.
const Enumeration& ChangeTypeEnum();

// {<discriminator>: the type's reference in ChangeTypeEnum(), "data": data}.
// The discriminator is a constant of the caller and never "data".
web::json::value MakeDiscriminatedNode(const std::wstring& discriminator, const std::wstring& typeText,
                                       const web::json::value& data);

// Objects merge member by member at every depth, the overlay's members
// winning and the base's other members staying; anything else is the overlay.
web::json::value MergeJsonObjects(const web::json::value& base, const web::json::value& overlay);

}  // namespace Orvalin::MetadataModel
