#pragma once
// A UI configuration as it travels in a file (the transfer document: one
// JSON object with the configuration's name, type and description at its top
// level) and as the repository keeps it (the stored form: the same object
// without those three members, which live in columns of their own). Pure
// work on texts: no repository, no output.
#include <string>
#include <vector>

namespace Orvalin::Dao {
struct UIConfigurationsJsonTableRow;
}

namespace Orvalin::KelCli {

// The three kinds a configuration may be, spelt exactly so.
inline constexpr const wchar_t* ConnectionPropertiesType = L"ConnectionProperties";
inline constexpr const wchar_t* LoadTablePropertiesType = L"LoadTableProperties";
inline constexpr const wchar_t* ColumnPropertiesType = L"ColumnProperties";

// A transfer document split for the repository.
struct UIConfigImportRecord {
    std::wstring storedForm;
    std::wstring description;
    std::wstring type;
    std::wstring name;
};

// Checks a transfer document; the messages in the order found, none for an
// acceptable document. Each level of the document stops at its first fault.
// A type that names one of the three kinds in another letter case is an
// invalid type: the stored type must be one the in-use check recognises.
// The text is UTF-8, as the file holds it: parsed where it lies, never
// widened or copied, so that a large file takes about its size in memory.
std::vector<std::wstring> ValidateUIConfigJson(const std::string& utf8Text);

// Only for a text that ValidateUIConfigJson accepted. The stored form is
// serialised by the JSON library: members in ascending name order, no white
// space.
UIConfigImportRecord SplitUIConfigDocument(const std::string& utf8Text);

// The transfer document of a stored configuration, its three top-level
// members taken from the columns; empty when the stored text is no JSON
// object.
std::wstring BuildUIConfigDocument(const Dao::UIConfigurationsJsonTableRow& row);

}  // namespace Orvalin::KelCli
